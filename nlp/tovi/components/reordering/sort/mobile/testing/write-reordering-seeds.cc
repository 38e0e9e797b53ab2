// Writes the seeds of sort_reordering_fuzzer into the folder argv[1]:
// whole writer-made reordering models (with and without a cluster map and
// quantized embeddings) and a few broken images.
#include <map>
#include <string>

#include "nlp/tovi/components/common/mobile/embedding_network.pb.h"
#include "nlp/tovi/components/common/mobile/testing/network-params-fixture.h"
#include "nlp/tovi/components/reordering/sort/mobile/testing/reordering-model-writer.h"
#include "tools/lm_builder/approx_map_writer.h"
#include "util/fuzzing/seed_files.h"

using namespace nlp_tovi::mobile;
using namespace nlp_tovi::mobile::fixtures;

namespace {

std::string ClusterModel() {
  ReorderingModelParts parts = MarkerModel();
  lm_builder::SegmentWriter out(1);
  lm_builder::TableOptions options;
  lm_builder::TableStats stats;
  lm_builder::WriteApproxMap({{"a", 0}, {"b", 1}, {"d", 2}}, 3, options, &out, &stats);
  parts.inputs["approx-map-clusters"] = out.bytes();
  const std::vector<SpaceSpec> spaces = {
      {"stack.token.word-byte", 257, {{'#', 1.0f}}, {0.0f, 10.0f, 0.0f, 0.0f}},
      {"stack.approx-map-cluster sort-input.has-swapped-while-sorting", 5, {}, {}},
      {"stack.span-rightmost.no-vendrit-tag stack.precedes.hashed-word", 64, {}, {}},
  };
  EmbeddingNetworkProto network = LinearNetwork(spaces, {1.0f, 0.0f, 2.0f, 0.0f});
  network.set_embedding_num_features(1, 2);
  network.set_embedding_num_features(2, 2);
  parts.inputs["network"] = network.SerializeAsString();
  parts.parameters["tolvan_parser_features"] =
      "stack.token.word-byte;stack.approx-map-cluster sort-input.has-swapped-while-sorting;"
      "stack.span-rightmost.no-vendrit-tag stack.precedes.hashed-word";
  parts.parameters["tolvan_parser_embedding_names"] = "a;b;c";
  parts.parameters["tolvan_parser_embedding_dims"] = "1;1;1";
  parts.parameters["hashed_word_dimension"] = "60";
  return WriteReorderingModel(parts);
}

std::string QuantizedModel() {
  ReorderingModelParts parts = MarkerModel();
  NetworkShape shape;
  shape.rows = {257, 4};
  shape.cols = {4, 2};
  shape.slots = {1, 1};
  shape.hidden = {5};
  shape.classes = 4;
  shape.embedding_type = nlp_tovi::QuantizationType::UINT4;
  parts.inputs["network"] = RandomNetwork(shape, 11).SerializeAsString();
  parts.parameters["tolvan_parser_embedding_dims"] = "4;2";
  return WriteReorderingModel(parts);
}

bool WriteSeeds(const std::string& dir) {
  const std::string marker = WriteReorderingModel(MarkerModel());
  std::map<std::string, std::string> seeds = {
      {"marker", marker},
      {"constant", WriteReorderingModel(ConstantModel(0.0f, 5.0f, 5.0f))},
      {"clusters", ClusterModel()},
      {"quantized", QuantizedModel()},
      {"truncated", marker.substr(0, marker.size() / 2)},
      {"signature_only", marker.substr(0, 25)},
  };
  for (const auto& [name, bytes] : seeds) {
    if (!util::fuzzing::WriteSeed(dir, name, bytes)) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) { return util::fuzzing::SeedWriterMain(argc, argv, WriteSeeds); }
