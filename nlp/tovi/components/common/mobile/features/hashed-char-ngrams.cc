/*
 * Implements the hashed character n-gram feature: Setup reads and checks the parameters and builds
 * the CharNgramExtractor, Init registers a numeric feature type, and Evaluate turns each n-gram of
 * the focus word into an id. Calls must come in that order, since Evaluate uses the extractor from
 * Setup and the type from Init.
 */
#include "nlp/tovi/components/common/mobile/features/hashed-char-ngrams.h"

#include <string>

#include "nlp/tovi/components/common/mobile/features/feature-hash.h"
#include "nlp/tovi/components/common/mobile/fel/task-spec-utils.h"

namespace nlp_tovi {
namespace mobile {

bool HashedCharNgramsFunction::Setup(TaskContext* context) {
  include_terminators_ = GetBoolParameter("include_terminators", false);
  id_dim_ = GetIntParameter("id_dim", 10000);
  const int size = GetIntParameter("size", 3);
  use_outside_ = GetBoolParameter("use_outside", false);
  if (size <= 0) {
    LOG(ERROR) << "Illegal n-gram size for feature " << TextForLog(Name()) << ": " << size;
    return false;
  }
  // 0 would divide by zero; -1 with use_outside gives an empty domain that
  // the extractor's Init accepts, while the values (hash mod 2^32 - 1, and
  // -1 outside) lie outside it. Other negative values fail at Init.
  if (id_dim_ == 0 || (id_dim_ == -1 && use_outside_)) {
    LOG(ERROR) << "Illegal id_dim for feature " << TextForLog(Name()) << ": " << id_dim_;
    return false;
  }
  extractor_ = std::make_unique<CharNgramExtractor>(size);
  return true;
}

bool HashedCharNgramsFunction::Init(TaskContext* context) {
  set_feature_type(
      new NumericFeatureType(Name(), static_cast<int64_t>(id_dim_) + (use_outside_ ? 1 : 0)));
  return true;
}

void HashedCharNgramsFunction::Evaluate(const WorkspaceSet& workspaces, const Sentence& sentence,
                                        int focus, FeatureVector* result) const {
  if (focus < 0 || focus >= sentence.token_size()) {
    // id_dim is the one id past the hashed range, the extra value Init added to the domain.
    if (use_outside_) result->add(feature_type(), id_dim_);
    return;
  }
  const std::string& word = sentence.token(focus).word();
  std::string text;
  if (include_terminators_) {
    text.reserve(word.size() + 2);
    text.append("^").append(word).append("$");
  }
  // Refers to the word itself when no terminators are added, so the plain case copies nothing.
  const std::string& chars = include_terminators_ ? text : word;
  const uint32_t id_dim = static_cast<uint32_t>(id_dim_);
  // A word shorter than size gives no features: "ab" with size 3 emits none, while "^ab$" emits
  // "^ab" and "ab$".
  extractor_->Extract(chars.data(), chars.size(), [&](const char* start, size_t length) {
    result->add(feature_type(), FeatureHash32(start, length, kSeed) % id_dim);
  });
}

LV_TOVI_REGISTER_CLASS(SentenceFeature, "hashed-char-ngrams", HashedCharNgramsFunction);

}  // namespace mobile
}  // namespace nlp_tovi
