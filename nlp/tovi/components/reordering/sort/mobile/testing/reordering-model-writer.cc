/*
 * Builds reordering models for tests as one data-store image. Each named input becomes an image
 * entry and a task input, and parameters go into a task spec stored beside them. The networks come
 * from LinearNetwork, so every action score is a bias plus weighted embedding values. WithTagger
 * adds a tag map and a POS network, and the specific models are variations of MarkerModel.
 */
#include "nlp/tovi/components/reordering/sort/mobile/testing/reordering-model-writer.h"

#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "nlp/tovi/components/common/mobile/memory_image/testing/memory-image-writer.h"
#include "nlp/tovi/components/common/mobile/task_spec.pb.h"
#include "nlp/tovi/components/common/mobile/testing/network-params-fixture.h"
#include "nlp/approx_map/testing/approx_map_writer.h"

namespace nlp_tovi {
namespace mobile {
namespace fixtures {

std::string WriteReorderingModel(const ReorderingModelParts& parts) {
  TaskSpec spec;
  for (const auto& [name, value] : parts.parameters) {
    TaskSpec::Parameter* parameter = spec.add_parameter();
    parameter->set_name(name);
    parameter->set_value(value);
  }
  std::map<std::string, std::string> entries;
  for (const auto& [name, bytes] : parts.inputs) {
    // Empty bytes drop the input from both the spec and the image.
    if (bytes.empty()) continue;
    TaskInput* input = spec.add_input();
    input->set_name(name);
    input->add_part()->set_file_name(name);
    entries[name] = bytes;
  }
  // The task spec is written last under its fixed key, so an input with that same name would be
  // overwritten.
  entries["TASK-SPEC-#@"] = spec.SerializeAsString();
  return WriteDataStoreImage(entries);
}

std::string TagMap(const std::vector<std::string>& tags) {
  std::string text = absl::StrCat(tags.size(), "\n");
  // Frequencies count down from size+1: {"NN", "VB"} gives "2\nNN 3\nVB 2\n".
  int frequency = static_cast<int>(tags.size()) + 1;
  for (const std::string& tag : tags) absl::StrAppend(&text, tag, " ", frequency--, "\n");
  return text;
}

EmbeddingNetworkProto LinearNetwork(const std::vector<SpaceSpec>& spaces,
                                    const std::vector<float>& bias) {
  EmbeddingNetworkProto proto;
  const int classes = static_cast<int>(bias.size());
  std::vector<float> softmax;
  int inputs = 0;
  for (const SpaceSpec& space : spaces) {
    std::vector<float> rows(space.rows, 0.0f);
    for (const auto& [row, value] : space.row_values) rows[row] = value;
    *proto.add_embeddings() = FloatMatrix(space.rows, 1, rows);
    proto.add_embedding_num_features(space.slots);
    // Each slot gets its own softmax row holding the space's weights, padded with 0 where weights
    // has fewer entries than classes.
    for (int slot = 0; slot < space.slots; ++slot) {
      for (int c = 0; c < classes; ++c) {
        softmax.push_back(c < static_cast<int>(space.weights.size()) ? space.weights[c] : 0.0f);
      }
    }
    // The softmax has one row per slot of every space, so MarkerModel's two one-slot spaces give a
    // 2 x 4 matrix.
    inputs += space.slots;
  }
  *proto.mutable_softmax() = FloatMatrix(inputs, classes, softmax);
  *proto.mutable_softmax_bias() = FloatMatrix(classes, 1, bias);
  return proto;
}

namespace {

void SetSpaces(const std::string& prefix, const std::vector<SpaceSpec>& spaces,
               ReorderingModelParts* parts) {
  // Every space is named by its index and given dimension 1, matching the rows x 1 embeddings of
  // LinearNetwork.
  std::vector<std::string> fels, names, dims;
  for (size_t i = 0; i < spaces.size(); ++i) {
    fels.push_back(spaces[i].fel);
    names.push_back(absl::StrCat("space", i));
    dims.push_back("1");
  }
  parts->parameters[prefix + "_features"] = absl::StrJoin(fels, ";");
  parts->parameters[prefix + "_embedding_names"] = absl::StrJoin(names, ";");
  parts->parameters[prefix + "_embedding_dims"] = absl::StrJoin(dims, ";");
}

ReorderingModelParts WithTagger(const std::vector<SpaceSpec>& spaces,
                                const std::vector<float>& bias) {
  ReorderingModelParts parts;
  SetSpaces("tolvan_parser", spaces, &parts);
  parts.inputs["network"] = LinearNetwork(spaces, bias).SerializeAsString();
  parts.inputs["tag-map"] = TagMap({"NN", "VB"});
  // One byte space with no weights means every POS score equals the bias {1, 0}, so class 0 always
  // wins.
  const std::vector<SpaceSpec> pos_spaces = {{"word-byte", 257, {}, {}}};
  SetSpaces("tolvan_simple_pos", pos_spaces, &parts);
  parts.inputs["pos-network"] = LinearNetwork(pos_spaces, {1.0f, 0.0f}).SerializeAsString();
  return parts;
}

}  // namespace

ReorderingModelParts MarkerModel() {
  const std::vector<SpaceSpec> spaces = {
      {"stack.token.word-byte", 257, {{'#', 1.0f}}, {0.0f, 10.0f, 0.0f, 0.0f}},
      {"stack.no-vendrit-tag", 4, {}, {}},
  };
  // Worked score: a top word starting with '#' reads row value 1 and gets SW 0 + 10 * 1 = 10,
  // beating AP 2 and SH 1; otherwise AP 2 wins.
  return WithTagger(spaces, {1.0f, 0.0f, 2.0f, 0.0f});
}

ReorderingModelParts ClusterModel() {
  ReorderingModelParts parts = MarkerModel();
  nlp::fixtures::SegmentWriter out(1);
  nlp::fixtures::TableOptions options;
  nlp::fixtures::TableStats stats;
  nlp::fixtures::WriteApproxMap({{"a", 0}, {"b", 1}, {"d", 2}}, 3, options, &out, &stats);
  parts.inputs["approx-map-clusters"] = out.bytes();
  const std::vector<SpaceSpec> spaces = {
      {"stack.token.word-byte", 257, {{'#', 1.0f}}, {0.0f, 10.0f, 0.0f, 0.0f}},
      {"stack.approx-map-cluster sort-input.has-swapped-while-sorting", 5, {}, {}, 2},
      {"stack.span-rightmost.no-vendrit-tag stack.precedes.hashed-word", 64, {}, {}, 2},
  };
  // The new spaces carry no weights, so scores stay those of MarkerModel. This network and the
  // parser parameters below replace the marker ones.
  EmbeddingNetworkProto network = LinearNetwork(spaces, {1.0f, 0.0f, 2.0f, 0.0f});
  parts.inputs["network"] = network.SerializeAsString();
  parts.parameters["tolvan_parser_features"] =
      "stack.token.word-byte;stack.approx-map-cluster sort-input.has-swapped-while-sorting;"
      "stack.span-rightmost.no-vendrit-tag stack.precedes.hashed-word";
  parts.parameters["tolvan_parser_embedding_names"] = "a;b;c";
  parts.parameters["tolvan_parser_embedding_dims"] = "1;1;1";
  parts.parameters["hashed_word_dimension"] = "60";
  return parts;
}

ReorderingModelParts QuantizedModel() {
  ReorderingModelParts parts = MarkerModel();
  NetworkShape shape;
  shape.rows = {257, 4};
  shape.cols = {4, 2};
  shape.slots = {1, 1};
  shape.hidden = {5};
  shape.classes = 4;
  shape.embedding_type = nlp_tovi::QuantizationType::UINT4;
  parts.inputs["network"] = RandomNetwork(shape, 11).SerializeAsString();
  // The dimensions follow shape.cols, while the feature list stays the marker one.
  parts.parameters["tolvan_parser_embedding_dims"] = "4;2";
  return parts;
}

ReorderingModelParts ConstantModel(float shift, float swap, float append) {
  // With no row values and no weights, every score is its bias: ConstantModel(0, 5, 5) scores SH
  // 0, SW 5 and AP 5.
  const std::vector<SpaceSpec> spaces = {{"stack.has-swapped-while-sorting", 2, {}, {}}};
  return WithTagger(spaces, {shift, swap, append, 0.0f});
}

ReorderingModelParts TaggerWithoutEmbeddingsModel() {
  ReorderingModelParts parts = MarkerModel();
  EmbeddingNetworkProto pos;
  // The POS network is parsed back, stripped of its embeddings and reserialized; its other fields
  // stay.
  pos.ParseFromString(parts.inputs["pos-network"]);
  pos.clear_embeddings();
  parts.inputs["pos-network"] = pos.SerializeAsString();
  return parts;
}

}  // namespace fixtures
}  // namespace mobile
}  // namespace nlp_tovi
