// The two parser feature families (their registries; the members register
// in parser-features.cc and elsewhere).
#include "nlp/tovi/components/dependencies/mobile/parser-features.h"

namespace nlp_tovi {
namespace mobile {

LV_TOVI_DEFINE_CLASS_REGISTRY(ParserFeature, "parser feature function")
LV_TOVI_DEFINE_CLASS_REGISTRY(ParserIndexFeature, "parser+index feature function")

}  // namespace mobile
}  // namespace nlp_tovi
