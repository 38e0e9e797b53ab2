// "hashed-char-ngrams": at a focus inside the sentence, one feature per
// character n-gram of the focus word ("^" + word + "$" with
// include_terminators), valued FeatureHash32(ngram, 0xBEEF) mod id_dim; at a
// focus outside, the value id_dim when use_outside is set, else nothing.
// Parameters: size (3), id_dim (10000), include_terminators (false),
// use_outside (false).
#ifndef NLP_TOVI_COMPONENTS_COMMON_MOBILE_FEATURES_HASHED_CHAR_NGRAMS_H_
#define NLP_TOVI_COMPONENTS_COMMON_MOBILE_FEATURES_HASHED_CHAR_NGRAMS_H_

#include <memory>

#include "nlp/tovi/components/common/mobile/features/char-ngram-extractor.h"
#include "nlp/tovi/components/common/mobile/sentence-features.h"

namespace nlp_tovi {
namespace mobile {

class HashedCharNgramsFunction : public SentenceFeature {
 public:
  static constexpr uint32_t kSeed = 0xBEEF;

  // Reads the parameters. Model texts may come from files, so a size of 0 or
  // below, an id_dim of 0, and -1 with use_outside (an empty domain that Init
  // would accept) are refused here (ERROR, false) rather than
  // ending the process or dividing by zero later.
  bool Setup(TaskContext* context) override;
  // Creates a NumericFeatureType(Name(), id_dim + use_outside).
  bool Init(TaskContext* context) override;
  void Evaluate(const WorkspaceSet& workspaces, const Sentence& sentence, int focus,
                FeatureVector* result) const override;

 private:
  bool include_terminators_ = false;
  int32_t id_dim_ = 10000;
  bool use_outside_ = false;
  std::unique_ptr<CharNgramExtractor> extractor_;
};

}  // namespace mobile
}  // namespace nlp_tovi

#endif  // NLP_TOVI_COMPONENTS_COMMON_MOBILE_FEATURES_HASHED_CHAR_NGRAMS_H_
