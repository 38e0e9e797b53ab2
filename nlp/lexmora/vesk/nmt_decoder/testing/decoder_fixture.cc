/*
 * Builds decoder fixtures either from an in-memory RawModel or from a model directory on disk.
 * Both paths fill the fixture's strings first and call PointSpec last. The spec holds raw pointers
 * into those strings, so PointSpec must follow every write to them.
 */
#include "nlp/lexmora/vesk/nmt_decoder/testing/decoder_fixture.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "absl/strings/numbers.h"
#include "absl/strings/str_split.h"
#include "absl/strings/strip.h"

namespace morva_nmt {
namespace fixtures {
namespace {

// Points the spec at the fixture's own buffers. An empty target vocabulary is passed as null with
// size 0.
void PointSpec(DecoderFixture* f) {
  f->spec.model_data = reinterpret_cast<const uint8_t*>(f->image.data());
  f->spec.model_size = f->image.size();
  f->spec.src_vocab_data = f->src_vocab.data();
  f->spec.src_vocab_size = f->src_vocab.size();
  if (f->trg_vocab.empty()) {
    f->spec.trg_vocab_data = nullptr;
    f->spec.trg_vocab_size = 0;
  } else {
    f->spec.trg_vocab_data = f->trg_vocab.data();
    f->spec.trg_vocab_size = f->trg_vocab.size();
  }
}

// Reads the whole file as bytes; it returns false only when the file cannot be opened.
bool ReadFile(const std::string& path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out->assign(std::istreambuf_iterator<char>(in), {});
  return true;
}

}  // namespace

std::unique_ptr<DecoderFixture> MakeDecoderFixture(const RawModel& model, int n, int s, int v,
                                                   const std::string& src_vocab,
                                                   const std::string& trg_vocab,
                                                   float max_length_factor) {
  auto f = std::make_unique<DecoderFixture>();
  f->image = WriteModelImage(model);
  f->src_vocab = src_vocab;
  f->trg_vocab = trg_vocab;
  // The graph-shape fields are set through the GraphDecoderSpec view of the same spec, and the
  // batching values through spec itself.
  GraphDecoderSpec& graph = f->spec;
  // Two LSTM layers are fixed here; only the node count, the vocabulary sizes and the length
  // factor come from the caller.
  graph.num_lstms = 2;
  graph.num_nodes = n;
  graph.src_vocab_size = s;
  graph.trg_vocab_size = v;
  f->spec.max_length_factor = max_length_factor;
  f->spec.num_buckets = 4;
  f->spec.min_length = 4;
  f->spec.log_length_factor = 0.7f;
  f->spec.batch_size = 16;
  PointSpec(f.get());
  return f;
}

RawModel ZeroPointModel(const ModelShape& shape, const std::vector<float>& biases) {
  // Seed 1 serves only to give every block its size and range. SetAllToZeroPoint then overwrites
  // every block except the softmax bias, which the next line replaces.
  RawModel model = RandomModel(shape, 1);
  SetAllToZeroPoint(&model);
  // Full range, not restricted, over [-3, 2], the same range RandomModel gives this block.
  model[kSoftmaxB] = QuantizeBlock(biases, -3.0f, 2.0f, false);
  return model;
}

std::unique_ptr<DecoderFixture> LoadModelDir(const std::string& dir) {
  auto f = std::make_unique<DecoderFixture>();
  std::string options;
  // All four files are required; the first failed read returns null and discards the fixture.
  if (!ReadFile(dir + "/model.img", &f->image) ||
      !ReadFile(dir + "/src_vocab.txt", &f->src_vocab) ||
      !ReadFile(dir + "/trg_vocab.txt", &f->trg_vocab) ||
      !ReadFile(dir + "/options.txt", &options)) {
    return nullptr;
  }
  GraphDecoderSpec& graph = f->spec;
  for (absl::string_view line : absl::StrSplit(options, '\n', absl::SkipEmpty())) {
    // Each line is split on ": ", so a line without that separator, or a value that itself
    // contains ": ", does not give exactly two fields and rejects the directory.
    std::vector<absl::string_view> kv = absl::StrSplit(line, ": ");
    if (kv.size() != 2) return nullptr;
    const absl::string_view key = kv[0];
    const std::string value(kv[1]);
    int i = 0;
    float x = 0;
    // Only these two keys are parsed as floats. Every other key must have an integer value and a
    // known name. Keys not present keep the spec's defaults.
    if (key == "max_length_factor" || key == "log_length_factor") {
      if (!absl::SimpleAtof(value, &x)) return nullptr;
      (key == "max_length_factor" ? f->spec.max_length_factor : f->spec.log_length_factor) = x;
      continue;
    }
    if (!absl::SimpleAtoi(value, &i)) return nullptr;
    if (key == "num_lstms") graph.num_lstms = i;
    else if (key == "num_nodes") graph.num_nodes = i;
    else if (key == "src_vocab_size") graph.src_vocab_size = i;
    else if (key == "trg_vocab_size") graph.trg_vocab_size = i;
    else if (key == "num_buckets") f->spec.num_buckets = i;
    else if (key == "min_length") f->spec.min_length = i;
    else if (key == "batch_size") f->spec.batch_size = i;
    else return nullptr;
  }
  // Pointers are set only after all files have been read, since reading assigns the strings.
  PointSpec(f.get());
  return f;
}

}  // namespace fixtures
}  // namespace morva_nmt
