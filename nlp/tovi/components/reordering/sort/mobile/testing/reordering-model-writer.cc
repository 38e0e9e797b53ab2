#include "nlp/tovi/components/reordering/sort/mobile/testing/reordering-model-writer.h"

#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "nlp/tovi/components/common/mobile/memory_image/testing/memory-image-writer.h"
#include "nlp/tovi/components/common/mobile/task_spec.pb.h"
#include "nlp/tovi/components/common/mobile/testing/network-params-fixture.h"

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
    if (bytes.empty()) continue;
    TaskInput* input = spec.add_input();
    input->set_name(name);
    input->add_part()->set_file_name(name);
    entries[name] = bytes;
  }
  entries["TASK-SPEC-#@"] = spec.SerializeAsString();
  return WriteDataStoreImage(entries);
}

std::string TagMap(const std::vector<std::string>& tags) {
  std::string text = absl::StrCat(tags.size(), "\n");
  int frequency = static_cast<int>(tags.size()) + 1;
  for (const std::string& tag : tags) absl::StrAppend(&text, tag, " ", frequency--, "\n");
  return text;
}

EmbeddingNetworkProto LinearNetwork(const std::vector<SpaceSpec>& spaces,
                                    const std::vector<float>& bias) {
  EmbeddingNetworkProto proto;
  const int classes = static_cast<int>(bias.size());
  std::vector<float> softmax;
  for (const SpaceSpec& space : spaces) {
    std::vector<float> rows(space.rows, 0.0f);
    for (const auto& [row, value] : space.row_values) rows[row] = value;
    *proto.add_embeddings() = FloatMatrix(space.rows, 1, rows);
    proto.add_embedding_num_features(1);
    for (int c = 0; c < classes; ++c) {
      softmax.push_back(c < static_cast<int>(space.weights.size()) ? space.weights[c] : 0.0f);
    }
  }
  *proto.mutable_softmax() = FloatMatrix(static_cast<int>(spaces.size()), classes, softmax);
  *proto.mutable_softmax_bias() = FloatMatrix(classes, 1, bias);
  return proto;
}

namespace {

void SetSpaces(const std::string& prefix, const std::vector<SpaceSpec>& spaces,
               ReorderingModelParts* parts) {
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
  return WithTagger(spaces, {1.0f, 0.0f, 2.0f, 0.0f});
}

ReorderingModelParts ConstantModel(float shift, float swap, float append) {
  const std::vector<SpaceSpec> spaces = {{"stack.has-swapped-while-sorting", 2, {}, {}}};
  return WithTagger(spaces, {shift, swap, append, 0.0f});
}

}  // namespace fixtures
}  // namespace mobile
}  // namespace nlp_tovi
