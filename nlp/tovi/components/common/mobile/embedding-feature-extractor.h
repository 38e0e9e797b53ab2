// One feature extractor per embedding space of a network. Setup reads three
// task parameters, "<prefix>_features" (FEL texts), "<prefix>_embedding_names"
// and "<prefix>_embedding_dims", each split at ";" (empty pieces kept, an
// absent or empty value giving no spaces), parses and sets up one extractor
// per FEL text. FillFeatures clears and fills one FeatureVector per space;
// type bases restart at 0 in every space. The three lists are not checked
// against each other here; ValidateNetworkInputs (embedding-network-
// validation.h) does that for models read from files.
#ifndef NLP_TOVI_COMPONENTS_COMMON_MOBILE_EMBEDDING_FEATURE_EXTRACTOR_H_
#define NLP_TOVI_COMPONENTS_COMMON_MOBILE_EMBEDDING_FEATURE_EXTRACTOR_H_

#include <memory>
#include <string>
#include <vector>

#include "nlp/tovi/components/common/mobile/fel/feature-extractor.h"
#include "nlp/tovi/components/common/mobile/fel/task-context.h"
#include "nlp/tovi/components/common/mobile/sentence-features.h"

namespace nlp_tovi {
namespace mobile {

class GenericEmbeddingFeatureExtractor {
 public:
  explicit GenericEmbeddingFeatureExtractor(const std::string& arg_prefix)
      : arg_prefix_(arg_prefix) {}
  virtual ~GenericEmbeddingFeatureExtractor() = default;
  GenericEmbeddingFeatureExtractor(const GenericEmbeddingFeatureExtractor&) = delete;
  GenericEmbeddingFeatureExtractor& operator=(const GenericEmbeddingFeatureExtractor&) = delete;

  // Reads and splits the three parameters; a dimension piece that does not
  // parse logs ERROR "Unable to parse <piece>" and gives false.
  virtual bool Setup(TaskContext* context);
  virtual bool Init(TaskContext* context) { return true; }
  virtual void RequestWorkspaces(WorkspaceRegistry* registry) = 0;

  const std::string& arg_prefix() const { return arg_prefix_; }
  const std::vector<std::string>& embedding_names() const { return embedding_names_; }
  const std::vector<std::string>& feature_specs() const { return feature_specs_; }
  const std::vector<int32_t>& embedding_dims() const { return embedding_dims_; }
  int NumEmbeddings() const { return static_cast<int>(feature_specs_.size()); }

  // The per-space extractors, for validation against a network.
  virtual std::vector<const GenericFeatureExtractor*> generic_extractors() const = 0;

 private:
  std::string arg_prefix_;
  std::vector<std::string> embedding_names_;
  std::vector<std::string> feature_specs_;
  std::vector<int32_t> embedding_dims_;
};

template <class EXTRACTOR, class OBJ, class... ARGS>
class EmbeddingFeatureExtractor : public GenericEmbeddingFeatureExtractor {
 public:
  using GenericEmbeddingFeatureExtractor::GenericEmbeddingFeatureExtractor;

  bool Setup(TaskContext* context) override {
    if (!GenericEmbeddingFeatureExtractor::Setup(context)) return false;
    feature_extractors_.clear();
    feature_extractors_.resize(feature_specs().size());
    for (size_t i = 0; i < feature_specs().size(); ++i) {
      feature_extractors_[i] = std::make_unique<EXTRACTOR>();
      if (!feature_extractors_[i]->Parse(feature_specs()[i])) return false;
      if (!feature_extractors_[i]->Setup(context)) return false;
    }
    return true;
  }

  bool Init(TaskContext* context) override {
    if (!GenericEmbeddingFeatureExtractor::Init(context)) return false;
    for (auto& extractor : feature_extractors_) {
      if (!extractor->Init(context)) return false;
    }
    return true;
  }

  void RequestWorkspaces(WorkspaceRegistry* registry) override {
    for (auto& extractor : feature_extractors_) extractor->RequestWorkspaces(registry);
  }

  void Preprocess(WorkspaceSet* workspaces, OBJ* object) const {
    for (const auto& extractor : feature_extractors_) extractor->Preprocess(workspaces, object);
  }

  // Clears and fills features[i] for every space i; `features` must have at
  // least one entry per space (fatal otherwise).
  void FillFeatures(const WorkspaceSet& workspaces, const OBJ& object, ARGS... args,
                    std::vector<FeatureVector>* features) const {
    CHECK_GE(features->size(), feature_extractors_.size());
    for (size_t i = 0; i < feature_extractors_.size(); ++i) {
      (*features)[i].clear();
      feature_extractors_[i]->FillFeatures(workspaces, object, args..., &(*features)[i]);
    }
  }

  const std::vector<std::unique_ptr<EXTRACTOR>>& feature_extractors() const {
    return feature_extractors_;
  }

  std::vector<const GenericFeatureExtractor*> generic_extractors() const override {
    std::vector<const GenericFeatureExtractor*> out;
    for (const auto& extractor : feature_extractors_) out.push_back(extractor.get());
    return out;
  }

 private:
  std::vector<std::unique_ptr<EXTRACTOR>> feature_extractors_;
};

using SentenceEmbeddingFeatureExtractor =
    EmbeddingFeatureExtractor<SentenceExtractor, Sentence, int>;

// The feature-extraction member of a per-token classifier: the extractor
// with its own workspace registry.
class EmbeddingFeatureExtraction {
 public:
  explicit EmbeddingFeatureExtraction(const std::string& arg_prefix) : extractor_(arg_prefix) {}

  SentenceEmbeddingFeatureExtractor* mutable_extractor() { return &extractor_; }
  const SentenceEmbeddingFeatureExtractor& extractor() const { return extractor_; }

  // Init of the extractor, then RequestWorkspaces into the own registry
  // (not done when Init fails).
  bool InitFeatureExtraction(TaskContext* context);

  // Resets `workspaces` against the own registry and preprocesses.
  void Preprocess(WorkspaceSet* workspaces, Sentence* sentence) const;

 private:
  SentenceEmbeddingFeatureExtractor extractor_;
  WorkspaceRegistry registry_;
};

}  // namespace mobile
}  // namespace nlp_tovi

#endif  // NLP_TOVI_COMPONENTS_COMMON_MOBILE_EMBEDDING_FEATURE_EXTRACTOR_H_
