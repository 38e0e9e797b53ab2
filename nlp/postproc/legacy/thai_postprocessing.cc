/*
 * Builds the Thai-family post-processor on top of CJKPostProcessor, with three fixed token sets
 * that decide where blanks are needed; for Burmese and Khmer the constructor also picks a
 * punctuation map. Finish walks each unit's tokens in order, keeping the previous token and its
 * surface, and only sets space_before and zero_width_space_before; it never clears a flag or
 * changes any text.
 */
#include "nlp/postproc/legacy/thai_postprocessing.h"

#include "absl/strings/match.h"
#include "base/log_escape.h"
#include "base/logging.h"
#include "i18n/languages/language_enum.h"

namespace nlp {
namespace legacy_postproc {

ThaiPostProcessor::ThaiPostProcessor(int lang)
    : CJKPostProcessor(lang, false),
      space_around_tokens_({"\u0E46", "\u0EC6", "\u17D7", "ฯลฯ", "ฯລฯ", "។ល។", "។ប។", "ฯพณฯ",
                            "\u0E13", "\u0E18", "บริษัท", "จำกัด", "ได้แก่"}),
      space_before_tokens_({"แต่"}),
      space_after_tokens_({"\u0E2F", "\u0EAF", "\u17D4", "\u104B", "\u104A"}) {
  // Other languages keep the unicode_mapping_ left by the base constructor.
  if (lang == i18n::languages::BURMESE) {
    unicode_mapping_ = &BurmesePunctuationMap();
  } else if (lang == i18n::languages::KHMER) {
    unicode_mapping_ = &KhmerPunctuationMap();
  }
}

// Counts bytes: a lone "." is one byte and does not match, while a letter followed by "." does.
bool ThaiPostProcessor::NeedsSpacesAround(absl::string_view s) const {
  return (s.size() >= 2 && absl::EndsWith(s, ".")) || space_around_tokens_.contains(s);
}

bool ThaiPostProcessor::NeedsSpaceBefore(absl::string_view s) const {
  return space_before_tokens_.contains(s);
}

bool ThaiPostProcessor::NeedsSpaceAfter(absl::string_view s) const {
  return space_after_tokens_.contains(s);
}

bool ThaiPostProcessor::Finish(PreprocText* text) {
  VLOG(2) << "ThaiPostProcessor, After CJK postproc: '"
          << base::EscapeForLog(text->Join(" ", "\n")) << "'";
  // Only Khmer and Lao get U+200B at joins.
  const bool zero_width_joins =
      language_ == i18n::languages::KHMER || language_ == i18n::languages::LAOTHIAN;
  for (int u = 0; u < text->NUnits(); ++u) {
    PreprocTextUnit* unit = text->GetMutableUnit(u);
    PreprocTextToken* prev = nullptr;
    std::string prev_text;
    for (int i = 0; i < unit->NTokens(); ++i) {
      PreprocTextToken* token = unit->GetMutableToken(i);
      // A token that needs spaces around puts a blank before the token that follows it.
      if (prev != nullptr && NeedsSpacesAround(prev_text)) {
        prev->set_space_before(true);
        token->set_space_before(true);
      }
      if (NeedsSpacesAround(token->surface())) token->set_space_before(true);
      if (NeedsSpaceBefore(token->surface())) token->set_space_before(true);
      if (prev != nullptr && NeedsSpaceAfter(prev_text)) token->set_space_before(true);
      // Runs after every blank rule, so U+200B goes only where space_before is still false, and
      // never before a unit's first token.
      if (zero_width_joins && prev != nullptr && !token->space_before()) {
        token->set_zero_width_space_before(true);
      }
      // A copy of the surface, not the output form, drives the rules for the next token.
      prev_text = token->surface();
      prev = token;
    }
  }
  return true;
}

}  // namespace legacy_postproc

REGISTER_POSTPROC_COMPONENT(ThaiPostprocessor);

}  // namespace nlp
