/*
 * Replaces each straight double-quote token of a unit with a guillemet and then finishes every
 * token. Quotes alternate between « and », and the count restarts in each unit.
 */
#include "nlp/postproc/legacy/kazakh_postprocessing.h"

namespace nlp {
namespace legacy_postproc {

bool KazakhPostProcessor::Finish(PreprocText* text) {
  for (int u = 0; u < text->NUnits(); ++u) {
    PreprocTextUnit* unit = text->GetMutableUnit(u);
    int count = 0;
    for (int i = 0; i < unit->NTokens(); ++i) {
      PreprocTextToken* token = unit->GetMutableToken(i);
      if (token->surface() == "\"") {
        ++count;
        // An odd count opens and an even count closes. In "\" a \" b", count 1 gives « and count 2
        // gives ».
        token->SetText(count % 2 == 1 ? "\u00AB" : "\u00BB");
      }
      FinishToken(token);
    }
  }
  return true;
}

}  // namespace legacy_postproc

REGISTER_POSTPROC_COMPONENT(KazakhPostprocessor);

}  // namespace nlp
