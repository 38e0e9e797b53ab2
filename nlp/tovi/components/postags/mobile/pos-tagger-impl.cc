/*
 * The constructor runs Build and keeps its result in valid_. Build checks in order the tag list,
 * the feature extractor setup, the network parameters, the fit of the parameters to the extractor,
 * and finally creates the network, stopping at the first failure. Tag then preprocesses the
 * sentence once and, token by token, fills features, scores them and writes the arg-max tag.
 */
#include "nlp/tovi/components/postags/mobile/pos-tagger-impl.h"

#include "base/logging.h"
#include "nlp/tovi/components/common/mobile/embedding-network-validation.h"

namespace nlp_tovi {
namespace mobile {

PosTaggerClassifier::PosTaggerClassifier(TaskContext* context,
                                         const EmbeddingNetworkParams* params,
                                         const std::vector<std::string>* tags)
    : feature_extraction_("tolvan_simple_pos"), tags_(tags) {
  // Tag checks valid_ on every call, so a failed Build leaves a classifier that only returns
  // false.
  valid_ = Build(context, params);
}

bool PosTaggerClassifier::Build(TaskContext* context, const EmbeddingNetworkParams* params) {
  if (tags_ == nullptr) {
    LOG(ERROR) << "Null pos_tags";
    return false;
  }
  // Setup must succeed before InitFeatureExtraction runs; a null context stops the check before
  // either call.
  if (context == nullptr || !feature_extraction_.mutable_extractor()->Setup(context) ||
      !feature_extraction_.InitFeatureExtraction(context)) {
    LOG(ERROR) << "Unable to initialize POS taggers feature extractors";
    return false;
  }
  if (params == nullptr || !params->is_valid()) {
    LOG(ERROR) << "Null or invalid nn_params";
    return false;
  }
  std::string error;
  // Checked before the network is created, so a mismatch is reported with its own message instead
  // of surfacing at scoring time.
  if (!ValidateNetworkInputs(feature_extraction_.extractor(), *params, &error)) {
    LOG(ERROR) << "POS network does not fit its features: " << error;
    return false;
  }
  network_ = EmbeddingNetwork::CreateValidated(params, &error);
  if (network_ == nullptr) {
    LOG(ERROR) << "Invalid POS network: " << error;
    return false;
  }
  return true;
}

bool PosTaggerClassifier::Tag(Sentence* sentence) const {
  if (sentence == nullptr || !valid_) return false;
  WorkspaceSet workspaces;
  // Done once per sentence; FillFeatures reads these workspaces for each token.
  feature_extraction_.Preprocess(&workspaces, sentence);
  const SentenceEmbeddingFeatureExtractor& extractor = feature_extraction_.extractor();
  // One FeatureVector per embedding space, reused for every token.
  std::vector<FeatureVector> features(extractor.NumEmbeddings());
  std::vector<float> scores;
  const int num_tags = static_cast<int>(tags_->size());
  for (int i = 0; i < sentence->token_size(); ++i) {
    extractor.FillFeatures(workspaces, *sentence, i, &features);
    network_->ComputeFinalScores(features, &scores);
    const int k = ArgMax(scores);
    // The network can have more outputs than there are tags; with 4 outputs and 2 tags a winning
    // output 3 stops tagging here.
    if (k < 0 || k >= num_tags) {
      LOG(ERROR) << "Invalid POS tag index " << k << " not in " << "[0, " << num_tags << ")";
      return false;
    }
    sentence->mutable_token(i)->set_tag((*tags_)[k]);
  }
  return true;
}

}  // namespace mobile
}  // namespace nlp_tovi
