/*
 * Puts the Chinese punctuation map and the no-blank-at-script-change flag on the CJK base. Finish
 * swaps straight double-quote tokens for an opening curly quote on odd counts and a closing one on
 * even counts, with the count restarting per unit.
 */
#include "nlp/postproc/legacy/chinese_postprocessing.h"

namespace nlp {
namespace legacy_postproc {

ChinesePostProcessor::ChinesePostProcessor(int lang) : CJKPostProcessor(lang, true) {
  unicode_mapping_ = &ChinesePunctuationMap();
}

bool ChinesePostProcessor::Finish(PreprocText* text) {
  for (int u = 0; u < text->NUnits(); ++u) {
    PreprocTextUnit* unit = text->GetMutableUnit(u);
    int count = 0;
    for (int i = 0; i < unit->NTokens(); ++i) {
      PreprocTextToken* token = unit->GetMutableToken(i);
      if (token->surface() != "\"") continue;
      ++count;
      token->SetText(count % 2 == 1 ? "\u201C" : "\u201D");
    }
  }
  return true;
}

}  // namespace legacy_postproc

REGISTER_POSTPROC_COMPONENT(ChinesePostprocessor);

}  // namespace nlp
