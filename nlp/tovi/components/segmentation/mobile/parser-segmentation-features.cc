/*
 * Registers the parser-state wrappers of the char and char-bigram features under the same names in
 * the parser index feature family.
 */
#include "nlp/tovi/components/segmentation/mobile/parser-segmentation-features.h"

namespace nlp_tovi {
namespace mobile {

LV_TOVI_REGISTER_CLASS(ParserIndexFeature, "char", ParserCharFeatureFunction);
LV_TOVI_REGISTER_CLASS(ParserIndexFeature, "char-bigram", ParserCharBigramFeatureFunction);

}  // namespace mobile
}  // namespace nlp_tovi
