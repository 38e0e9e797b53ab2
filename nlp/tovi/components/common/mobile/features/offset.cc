#include "nlp/tovi/components/common/mobile/features/offset.h"

namespace nlp_tovi {
namespace mobile {

LV_TOVI_REGISTER_CLASS(SentenceFeature, "offset", Offset);

}  // namespace mobile
}  // namespace nlp_tovi
