/*
 * Parses the per-space parameters of GenericEmbeddingFeatureExtractor and runs the init and
 * preprocessing steps of EmbeddingFeatureExtraction. Setup has to run before
 * InitFeatureExtraction. That call registers workspaces into the member registry, and Preprocess
 * then resets every workspace set against that registry.
 */
#include "nlp/tovi/components/common/mobile/embedding-feature-extractor.h"

#include "nlp/tovi/components/common/mobile/fel/task-spec-utils.h"

namespace nlp_tovi {
namespace mobile {

bool GenericEmbeddingFeatureExtractor::Setup(TaskContext* context) {
  const std::string features = context->GetParameter(arg_prefix_ + "_features", "");
  const std::string names = context->GetParameter(arg_prefix_ + "_embedding_names", "");
  const std::string dims = context->GetParameter(arg_prefix_ + "_embedding_dims", "");
  for (absl::string_view piece : SplitByChar(features, ';')) {
    feature_specs_.emplace_back(piece);
  }
  for (absl::string_view piece : SplitByChar(names, ';')) {
    embedding_names_.emplace_back(piece);
  }
  // Each dimension piece goes through ParseInt32, and the test expects "0x8" to give 8. An empty
  // piece, as in "4;;2", fails like any other text that is not a number.
  for (absl::string_view piece : SplitByChar(dims, ';')) {
    const std::string text(piece);
    int32_t dim = 0;
    if (!ParseInt32(text.c_str(), &dim)) {
      LOG(ERROR) << "Unable to parse " << TextForLog(text);
      return false;
    }
    embedding_dims_.push_back(dim);
  }
  return true;
}

bool EmbeddingFeatureExtraction::InitFeatureExtraction(TaskContext* context) {
  if (!extractor_.Init(context)) return false;
  extractor_.RequestWorkspaces(&registry_);
  return true;
}

void EmbeddingFeatureExtraction::Preprocess(WorkspaceSet* workspaces, Sentence* sentence) const {
  // The reset ties `workspaces` to this registry, so the extractors' Preprocess finds exactly the
  // workspaces they requested.
  workspaces->Reset(registry_);
  extractor_.Preprocess(workspaces, sentence);
}

}  // namespace mobile
}  // namespace nlp_tovi
