/*
 * Implements BasePostProcessor. PostProcess runs every hook in turn on the same PreprocText and
 * logs the text at VLOG level 3 after most steps. SetSpace walks each unit token by token and
 * carries each token's space_after forward as the next token's space_before. DecideSpacing turns a
 * token's spacing form into its space_before and attach_to_next_token flags. Quote and apostrophe
 * counters are shared across all units of the text. The remaining loops rewrite token strings or
 * flags in place.
 */
#include "nlp/postproc/legacy/postprocessing.h"

#include "base/log_escape.h"
#include "base/logging.h"
#include "i18n/languages/language_enum.h"
#include "nlp/preproc/internal/unicode_normalizer.h"
#include "util/utf8/internal/encodingutils.h"

namespace nlp {
namespace legacy_postproc {
namespace {

// Only ASCII digits count. This keeps an apostrophe before a digit, as in '90, from being treated
// as a left-attaching elision.
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

BasePostProcessor::BasePostProcessor(int lang) : language_(lang) {
  CHECK(lang != i18n::languages::UNKNOWN_LANGUAGE);
}

bool BasePostProcessor::PostProcess(int language, absl::string_view source_sentence,
                                    bool skip_capitalization, bool title_case,
                                    PreprocText* text) {
  const char* const kPrefix = "BasePostProcessor::PostProcess() ";
  VLOG(3) << kPrefix << "Input: " << base::EscapeForLog(text->ToString());
  // ApplyUnicodeMapping and ApplyCharacterFixes run before SetSpace, so the spacing rules see the
  // rewritten characters. DeHyphenate runs after SetSpace, so its flags on hyphens replace the
  // ones SetSpace set.
  RemoveSuffixes(text);
  VLOG(3) << kPrefix << "After RemoveSuffixes(): " << base::EscapeForLog(text->ToString());
  SelectiveTrueCase(source_sentence, skip_capitalization, title_case, text);
  VLOG(3) << kPrefix << "After SelectiveTrueCase(): " << base::EscapeForLog(text->ToString());
  ApplyUnicodeMapping(text);
  VLOG(3) << kPrefix << "After ApplyUnicodeMapping(): " << base::EscapeForLog(text->ToString());
  ApplyCharacterFixes(language, text);
  MergeCompoundParts(language, text);
  VLOG(3) << kPrefix << "After MergeCompoundParts(): " << base::EscapeForLog(text->ToString());
  SetSpace(text);
  VLOG(3) << kPrefix << "After SetSpace(): " << base::EscapeForLog(text->ToString());
  Glue(text);
  VLOG(3) << kPrefix << "After Glue(): " << base::EscapeForLog(text->ToString());
  MergeContractions(language, text);
  VLOG(3) << kPrefix << "After MergeContractions(): " << base::EscapeForLog(text->ToString());
  DeHyphenate(text);
  VLOG(3) << kPrefix << "After DeHyphenate(): " << base::EscapeForLog(text->ToString());
  Transliterate(text);
  VLOG(3) << kPrefix << "After Transliterate(): " << base::EscapeForLog(text->ToString());
  SelectiveTitleCase(source_sentence, skip_capitalization, title_case, text);
  VLOG(3) << kPrefix << "After SelectiveTitleCase(): " << base::EscapeForLog(text->ToString());
  Finish(text);
  VLOG(3) << kPrefix << "After Finish(): " << base::EscapeForLog(text->ToString());
  return true;
}

void BasePostProcessor::SetSpace(PreprocText* text) {
  // Both counters start at zero once per text and run through every unit, so a quote opened in one
  // unit can be closed in a later one.
  int apostrophes = 0;
  int quotes = 0;
  for (int u = 0; u < text->NUnits(); ++u) {
    SetSpaceInUnit(text->GetMutableUnit(u), &apostrophes, &quotes);
  }
}

void BasePostProcessor::SetSpaceInUnit(PreprocTextUnit* unit, int* apostrophes, int* quotes) {
  int lone_apostrophes = 0;
  for (int i = 0; i < unit->NTokens(); ++i) {
    // Only tokens that are exactly one ASCII apostrophe are counted. The parity of that count is
    // the precondition for the English plural-possessive case in DecideSpacing.
    if (unit->GetToken(i).surface() == "'") ++lone_apostrophes;
  }
  const bool odd_apostrophes = lone_apostrophes % 2 == 1;
  bool space_before = SpaceBeforeByDefault();
  bool previous_spaced = true;
  std::string previous_form;
  std::string form;
  for (int i = 0; i < unit->NTokens(); ++i) {
    PreprocTextToken* previous;
    PreprocTextToken* current;
    PreprocTextToken* next;
    unit->GetTokenWithNeighbours(i, &previous, &current, &next);
    bool space_after = SpaceAfterByDefault();
    bool current_spaced = GetSpacingForm(current->surface(), &form);
    // The base DecideSpacing always returns true, so this clearing happens only when an override
    // returns false in a language whose default is no blank before tokens.
    if (!DecideSpacing(odd_apostrophes, &space_before, &space_after, apostrophes, quotes,
                       &current_spaced, &previous_spaced, &form, &previous_form, previous,
                       current, next) &&
        !SpaceBeforeByDefault()) {
      current->set_space_before(false);
    }
    // A token that wants no blank after it removes the blank before the next token, unless the
    // next token's own rule sets space_before again. For example, after an opening bracket the
    // following word gets space_before false.
    space_before = space_after;
    previous_spaced = current_spaced;
    previous_form = form;
  }
  // The first token of every unit loses any leading blank, whatever the rules decided for it.
  if (unit->NTokens() > 0) unit->GetMutableToken(0)->set_space_before(false);
}

bool BasePostProcessor::DecideSpacing(bool odd_apostrophes, bool* space_before,
                                      bool* space_after, int* apostrophes, int* quotes,
                                      bool* current_spaced, bool* previous_spaced,
                                      std::string* form, std::string* previous_form,
                                      PreprocTextToken* previous, PreprocTextToken* current,
                                      PreprocTextToken* next) {
  const char* const f = form->c_str();
  const int len = static_cast<int>(form->size());
  // n is the byte length of the first character, so len > n means the form has more than one
  // character. An empty form gives first == '\0', which matches no branch.
  const int n = EncodingUtils::UTF8FirstCharLength(f);
  const char first = len > 0 ? f[0] : '\0';
  // The counter rule of quotation marks and lone apostrophes.
  auto count_quote = [&](int* counter) {
    ++*counter;
    *space_before = SpaceBeforeQuote(*counter);
    *space_after = SpaceAfterQuote(*counter);
    if (!*space_after) current->set_attach_to_next_token(true);
  };
  // For a multi-character token with a leading apostrophe not followed by a digit, such as 's, the
  // token joins the previous word. For exactly one character plus a trailing apostrophe, as in
  // French l', the token attaches to the next word: "l' homme" becomes "l'homme".
  if (len > n) {
    if (first == '\'' && !IsAsciiDigit(f[1])) *space_before = false;
    if (len == n + 1 && f[len - 1] == '\'' && first != '\'') {
      *space_after = false;
      current->set_attach_to_next_token(true);
    }
  } else if (first == '\'') {
    // In English, a lone apostrophe after a word ending in s, in a unit with an odd number of lone
    // apostrophes, is a plural possessive. "boys ' toys" becomes "boys' toys", and the quote
    // counter is left alone.
    if (previous != nullptr && odd_apostrophes && language_ == i18n::languages::ENGLISH &&
        !previous->surface().empty() && previous->surface().back() == 's') {
      // Possessive after a plural.
      *space_before = false;
      *space_after = true;
    } else if (next != nullptr && language_ == i18n::languages::AFRIKAANS &&
               next->surface() == "n") {
      *space_before = true;
      *space_after = false;
    } else {
      // This is the counter rule with the base parity. In a text with two lone apostrophes, the
      // first gets count 1 (blank before, attached to the next token, like an opening quote). The
      // second gets count 2 (no blank before, blank after, like a closing quote).
      count_quote(apostrophes);
    }
  } else if (first == '/') {
    // A slash between two all-digit tokens glues all three, so "3 / 4" becomes "3/4". The false
    // space_after is carried, so the second number loses its blank too.
    if (previous != nullptr && next != nullptr && IsNumberToken(previous->surface()) &&
        IsNumberToken(next->surface())) {
      previous->set_attach_to_next_token(true);
      current->set_attach_to_next_token(true);
      *space_before = false;
      *space_after = false;
    }
  } else if (IsOpeningQuoteToken(f, len) || IsClosingQuoteToken(f, len)) {
    // Quote characters are tested before the closing and opening punctuation sets that also
    // contain them, so they follow the counter instead of a fixed side. This inner case is
    // reachable only when an overriding GetSpacingForm shrinks the surface to one quote character;
    // such a token takes the defaults and leaves the counter unchanged.
    if (static_cast<int>(current->surface().size()) > n) {
      *space_before = SpaceBeforeByDefault();
      *space_after = SpaceAfterByDefault();
    } else {
      count_quote(quotes);
    }
  } else if (IsSentenceFinalToken(f, len) || IsClosingBracketToken(f, len) ||
             IsClosingQuoteOrBracketToken(f, len) || IsClosingPunctuationToken(f, len) ||
             (len == 1 && (first == '%' || first == ',' || first == ':' || first == ';'))) {
    *space_before = false;
    *space_after = true;
  } else if (IsInvertedMarkToken(f, len) || IsOpeningBracketToken(f, len) ||
             IsOpeningQuoteOrBracketToken(f, len) || IsOpeningPunctuationToken(f, len)) {
    *space_after = false;
    // Inverted marks, opening brackets and opening punctuation glue to the next token. Their own
    // space_before keeps the value carried from the previous token.
    current->set_attach_to_next_token(true);
  } else {
    *space_after = SpaceAfterByDefault();
  }
  current->set_space_before(*space_before);
  // Every branch that cleared space_after also ends with the attach flag set, so the flag always
  // agrees with the space_before carried to the next token.
  if (!*space_after) current->set_attach_to_next_token(true);
  return true;
}

bool BasePostProcessor::GetSpacingForm(const std::string& surface, std::string* form) {
  *form = surface;
  // In the base, the spacing form is the surface unchanged and every token counts as belonging to
  // a spaced script.
  return true;
}

void BasePostProcessor::DeHyphenate(PreprocText* text) {
  for (int u = 0; u < text->NUnits(); ++u) {
    PreprocTextUnit* unit = text->GetMutableUnit(u);
    for (int i = 0; i < unit->NTokens(); ++i) {
      PreprocTextToken* token = unit->GetMutableToken(i);
      // A lone hyphen is joined on both sides: it gets no blank before, it attaches to the next
      // token, and the next token's blank is removed. "well - known" becomes "well-known".
      if (token->surface() == "-") {
        token->set_space_before(false);
        token->set_attach_to_next_token(true);
        if (i + 1 < unit->NTokens()) unit->GetMutableToken(i + 1)->set_space_before(false);
      } else if (token->surface() == "--") {
        // A double hyphen is only shortened to one hyphen. It keeps the spacing SetSpace gave it,
        // because the join test above has already looked at its old text.
        token->SetText("-");
      }
    }
  }
}

void BasePostProcessor::ApplyUnicodeMapping(PreprocText* text) {
  // With no table, or an empty one, tokens are left untouched.
  if (unicode_mapping_ == nullptr || unicode_mapping_->empty()) return;
  for (int u = 0; u < text->NUnits(); ++u) {
    PreprocTextUnit* unit = text->GetMutableUnit(u);
    for (int i = 0; i < unit->NTokens(); ++i) {
      PreprocTextToken* token = unit->GetMutableToken(i);
      // The key is the whole normalized surface, so a token that is exactly a table key is
      // replaced. A token that contains a key character among other characters does not match.
      auto it = unicode_mapping_->find(UnicodeNormalizer::Normalize(token->surface()));
      if (it != unicode_mapping_->end()) token->SetText(it->second);
    }
  }
}

void BasePostProcessor::ApplyCharacterFixes(int language, PreprocText* text) {
  for (int u = 0; u < text->NUnits(); ++u) {
    PreprocTextUnit* unit = text->GetMutableUnit(u);
    for (int i = 0; i < unit->NTokens(); ++i) {
      PreprocTextToken* token = unit->GetMutableToken(i);
      // FixCharacters edits a std::string in place, so each string is copied out, fixed and
      // written back. The surface and the normalized form are fixed independently.
      std::string surface = token->surface();
      FixCharacters(language, &surface);
      token->set_surface(surface);
      std::string normalized = token->normalized();
      FixCharacters(language, &normalized);
      token->set_normalized(normalized);
    }
  }
}

bool BasePostProcessor::Finish(PreprocText* text) {
  for (int u = 0; u < text->NUnits(); ++u) {
    PreprocTextUnit* unit = text->GetMutableUnit(u);
    for (int i = 0; i < unit->NTokens(); ++i) {
      // Tokens after the first one whose FinishToken answers false are not passed to FinishToken.
      if (!FinishToken(unit->GetMutableToken(i))) return false;
    }
  }
  return true;
}

}  // namespace legacy_postproc
}  // namespace nlp
