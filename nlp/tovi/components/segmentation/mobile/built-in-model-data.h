// The compiled-in segmentation model (generated at build time from the files
// in model/): the parameter block of segmenter-params.h and the two
// vocabularies, each a run of zero-terminated UTF-8 strings ended by an
// empty string.
#ifndef NLP_TOVI_COMPONENTS_SEGMENTATION_MOBILE_BUILT_IN_MODEL_DATA_H_
#define NLP_TOVI_COMPONENTS_SEGMENTATION_MOBILE_BUILT_IN_MODEL_DATA_H_

#include <cstddef>
#include <cstdint>

namespace nlp_tovi {
namespace mobile {
namespace segmenter {

extern const uint8_t kSegmenterModelBlock[];
extern const size_t kSegmenterModelBlockSize;
extern const uint8_t kSegmenterChars[];
extern const size_t kSegmenterCharsSize;
extern const uint8_t kSegmenterBigrams[];
extern const size_t kSegmenterBigramsSize;

}  // namespace segmenter
}  // namespace mobile
}  // namespace nlp_tovi

#endif  // NLP_TOVI_COMPONENTS_SEGMENTATION_MOBILE_BUILT_IN_MODEL_DATA_H_
