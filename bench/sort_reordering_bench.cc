// Per-sentence cost of word reordering with a model of realistic size:
// reordering network with three spaces (10000 x 32 UINT8 hashed words in 5
// slots, 14 x 8 tags in 4 slots, 2 x 2 swap flags in 2 slots), a hidden
// layer of 64 and 4 actions; a POS tagger over four byte features (257 x 16,
// hidden 32, 12 tags). Sentences of 10, 20 and 40 words. Baseline: the same
// model refused (identity order), i.e. the cost of the call around the
// model; BM_TaggerOnly shows the tagger's share.
#include <memory>
#include <string>
#include <vector>

#include "absl/strings/str_cat.h"
#include "benchmark/benchmark.h"
#include "nlp/tovi/components/common/mobile/memory_image/testing/memory-image-writer.h"
#include "nlp/tovi/components/common/mobile/model-api.h"
#include "nlp/tovi/components/common/mobile/pointer-encoding.h"
#include "nlp/tovi/components/common/mobile/testing/network-params-fixture.h"
#include "nlp/tovi/components/postags/mobile/simple-pos-tagger.h"
#include "nlp/tovi/components/reordering/sort/mobile/sort-reordering.h"
#include "nlp/tovi/components/reordering/sort/mobile/testing/reordering-model-writer.h"

namespace {

using namespace nlp_tovi::mobile;
using namespace nlp_tovi::mobile::fixtures;

// Assembles the model's parts: a tag map of twelve tags, T0 to T11, the reordering network and the
// POS network with the shapes listed above, and the feature specs that each network reads.
ReorderingModelParts RealisticModel() {
  ReorderingModelParts parts;
  std::vector<std::string> tags;
  for (int i = 0; i < 12; ++i) tags.push_back(absl::StrCat("T", i));
  parts.inputs["tag-map"] = TagMap(tags);
  NetworkShape shape;
  shape.rows = {10000, 14, 2};
  shape.cols = {32, 8, 2};
  // The slots of each space must match the feature lists below: five hashed-word features, four
  // tag features and two swap flags.
  shape.slots = {5, 4, 2};
  shape.hidden = {64};
  shape.classes = 4;
  shape.embedding_type = nlp_tovi::QuantizationType::UINT8;
  parts.inputs["network"] = RandomNetwork(shape, 3).SerializeAsString();
  // Spaces are separated by ";" in the same order as the embedding names and dims, and features
  // within a space by blanks.
  parts.parameters["tolvan_parser_features"] =
      "stack.hashed-word stack(1).hashed-word sort-input.hashed-word sort-input(1).hashed-word "
      "stack.span-rightmost.hashed-word;"
      "stack.no-vendrit-tag stack(1).no-vendrit-tag sort-input.no-vendrit-tag "
      "sort-input(1).no-vendrit-tag;"
      "stack.has-swapped-while-sorting stack(1).has-swapped-while-sorting";
  parts.parameters["tolvan_parser_embedding_names"] = "words;tags;swaps";
  parts.parameters["tolvan_parser_embedding_dims"] = "32;8;2";
  // Matches the 10000 rows of the word space.
  parts.parameters["hashed_word_dimension"] = "10000";
  NetworkShape pos;
  pos.rows = {257};
  pos.cols = {16};
  pos.slots = {4};
  pos.hidden = {32};
  // As many classes as there are tags in the tag map.
  pos.classes = 12;
  pos.embedding_type = nlp_tovi::QuantizationType::UINT8;
  parts.inputs["pos-network"] = RandomNetwork(pos, 5).SerializeAsString();
  // Four byte features fill the POS network's four slots, and each is embedded in 16 dims.
  parts.parameters["tolvan_simple_pos_features"] =
      "word-byte word-byte(-1) offset(-1).word-byte offset(1).word-byte";
  parts.parameters["tolvan_simple_pos_embedding_names"] = "bytes";
  parts.parameters["tolvan_simple_pos_embedding_dims"] = "16";
  return parts;
}

// Both images are built once, on first use, and kept for the whole process. The invalid image is
// the same model with its "network" input removed, which the baseline expects to yield a model
// that is not valid.
const AlignedImage& Image(bool valid) {
  static const AlignedImage* good = new AlignedImage(WriteReorderingModel(RealisticModel()));
  static const AlignedImage* bad = [] {
    ReorderingModelParts parts = RealisticModel();
    parts.inputs.erase("network");
    return new AlignedImage(WriteReorderingModel(parts));
  }();
  return valid ? *good : *bad;
}

std::vector<std::string> Words(int n) {
  static const char* kWords[] = {"the", "old", "man", "saw", "a", "small", "dog", "near",
                                 "river", "yesterday", "and", "it", "ran", "away", "quickly"};
  std::vector<std::string> words;
  // Because 7 and 15 share no factor, the first 15 words visit every entry once in a new order (0,
  // 7, 14, 6: "the", "near", "quickly", "dog"), and longer sentences repeat that order.
  for (int i = 0; i < n; ++i) words.push_back(kWords[(i * 7) % 15]);
  return words;
}

void RunReorder(benchmark::State& state, bool valid) {
  const AlignedImage& image = Image(valid);
  // The model reads the image in place, from its address written as text by SimplePtoa and its
  // size in decimal. The image is static, so it lives longer than the model.
  SortReordering model({{"model_data_address", SimplePtoa(image.data())},
                        {"model_data_size", absl::StrCat(image.size())}});
  // A model whose validity differs from what the benchmark asked for would time the wrong path, so
  // the run is flagged as an error.
  if (model.is_valid() != valid) state.SkipWithError("unexpected model state");
  const std::vector<std::string> words = Words(static_cast<int>(state.range(0)));
  const std::vector<absl::string_view> views(words.begin(), words.end());
  std::vector<std::vector<int32_t>> orders;
  std::vector<int64_t> values;
  for (auto _ : state) {
    benchmark::DoNotOptimize(model.Reorder(1, views, &orders, &values));
  }
  // One item per Reorder call, so items per second are sentences per second.
  state.SetItemsProcessed(state.iterations());
}

void BM_Reorder(benchmark::State& state) { RunReorder(state, true); }
void BM_IdentityBaseline(benchmark::State& state) { RunReorder(state, false); }

void BM_TaggerOnly(benchmark::State& state) {
  const AlignedImage& image = Image(true);
  ModelTaskContext context("bench-tagger", image.data(), image.size());
  SimplePosTagger tagger(&context);
  Sentence sentence;
  // The sentence is built once, outside the loop, so only Tag is timed.
  for (const std::string& word : Words(static_cast<int>(state.range(0)))) {
    sentence.add_token()->set_word(word);
  }
  for (auto _ : state) benchmark::DoNotOptimize(tagger.Tag(&sentence));
  state.SetItemsProcessed(state.iterations());
}

// Each of the three runs on sentences of 10, 20 and 40 words, taken as range(0).
BENCHMARK(BM_Reorder)->Arg(10)->Arg(20)->Arg(40);
BENCHMARK(BM_IdentityBaseline)->Arg(10)->Arg(20)->Arg(40);
BENCHMARK(BM_TaggerOnly)->Arg(10)->Arg(20)->Arg(40);

}  // namespace


