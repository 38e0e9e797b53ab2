/*
 * Defines the class registry for the "transition system" family of ParserTransitionSystem.
 */
#include "nlp/tovi/components/dependencies/mobile/parser-transitions.h"

namespace nlp_tovi {
namespace mobile {

LV_TOVI_DEFINE_CLASS_REGISTRY(ParserTransitionSystem, "transition system")

}  // namespace mobile
}  // namespace nlp_tovi
