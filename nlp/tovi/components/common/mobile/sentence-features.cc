/*
 * Defines the registry for the "sentence+index feature function" family.
 */
#include "nlp/tovi/components/common/mobile/sentence-features.h"

namespace nlp_tovi {
namespace mobile {

LV_TOVI_DEFINE_CLASS_REGISTRY(SentenceFeature, "sentence+index feature function")

}  // namespace mobile
}  // namespace nlp_tovi
