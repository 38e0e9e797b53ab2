// Feature functions over a sentence at a token index (the focus), family
// "sentence+index feature function", and their extractor. The word of token i
// is sentence.token(i).word(); a focus below 0 or at or past the token count
// is outside the sentence.
#ifndef NLP_TOVI_COMPONENTS_COMMON_MOBILE_SENTENCE_FEATURES_H_
#define NLP_TOVI_COMPONENTS_COMMON_MOBILE_SENTENCE_FEATURES_H_

#include "nlp/tovi/components/common/mobile/fel/feature-extractor.h"
#include "nlp/tovi/components/common/mobile/registry.h"
#include "nlp/tovi/components/common/mobile/sentence.pb.h"

namespace nlp_tovi {
namespace mobile {

using SentenceFeature = FeatureFunction<Sentence, int>;
using SentenceExtractor = FeatureExtractor<Sentence, int>;

LV_TOVI_DECLARE_CLASS_REGISTRY(SentenceFeature);

}  // namespace mobile
}  // namespace nlp_tovi

#endif  // NLP_TOVI_COMPONENTS_COMMON_MOBILE_SENTENCE_FEATURES_H_
