/*
 * Decides where units of Thai, Lao, Khmer or Myanmar text end as sentences, and rebuilds a
 * PreprocText accordingly. BreakUnits walks the units in order. At each boundary with a letter on
 * either side, it asks ShouldBreakUnits, which joins each unit's tokens and goes through
 * ShouldBeBroken, PrepareText and ShouldBeBrokenPrepared. The strategy string picks a rule set,
 * and the options string may also request closing periods. The static predicates read only a
 * view's length and its first or last code point; letters_ is built per breaker from script sets
 * shared by all breakers.
 */
#include "nlp/preproc/internal/thai_sentence_breaker.h"

#include <vector>

#include "absl/strings/string_view.h"
#include "base/logging.h"
#include "util/utf8/internal/unilib.h"
#include "unicode/uniset.h"

namespace {

// Precondition: text is non-empty; every caller checks utf8_length first, because stepping back
// from begin would be invalid.
char32 LastCodepoint(const UnicodeText& text) {
  UnicodeText::const_iterator it = text.end();
  --it;
  return *it;
}

}  // namespace

// Strategies are matched by substring in ShouldBeBrokenPrepared; this one selects the "noneshort"
// rules.
const char kDefaultThaiStrategy[] = "noneshort";

void ThaiSentenceBreaker::PrepareText(absl::string_view text, std::string* storage,
                                      UnicodeText* view) {
  const int32_t length = static_cast<int32_t>(text.size());
  // Valid input is viewed in place, so the view is only good while text lives; otherwise a
  // repaired copy in storage backs it, and storage must outlive the view.
  if (UniLib::IsInterchangeValid(text.data(), length)) {
    view->PointToUTF8(text.data(), length);
    return;
  }
  storage->assign(text.data(), text.size());
  UniLib::CoerceToInterchangeValidInPlace(storage, ' ');
  view->PointToUTF8(storage->data(), static_cast<int32_t>(storage->size()));
}

// Letters are the Thai letters and the Lao, Khmer and Myanmar scripts. The
// script sets are made from their patterns once: building a set from a
// property pattern costs far more than the rest of a short splitting call.
ThaiSentenceBreaker::ThaiSentenceBreaker() {
  // Built on first construction and never freed, so it stays valid for every later breaker.
  static const auto* const script_sets = [] {
    auto sets = std::make_unique<std::vector<i18n_utils::UnicodeSet>>();
    for (absl::string_view pattern : {"[:Lao:]", "[:Khmer:]", "[:Myanmar:]"}) {
      sets->emplace_back(pattern.data(), static_cast<int32_t>(pattern.size()));
    }
    return static_cast<const std::vector<i18n_utils::UnicodeSet>*>(sets.release());
  }();
  // Cloned as a thawed set so the script sets can be added; the shared Thai set itself is left
  // unchanged.
  const std::unique_ptr<icu::UnicodeSet> letters(
      i18n_utils::ThaiLetterSet()->set().cloneAsThawed());
  for (const i18n_utils::UnicodeSet& script : *script_sets) letters->addAll(script.set());
  letters_ = std::make_unique<i18n_utils::UnicodeSet>(*letters);
}

ThaiSentenceBreaker::~ThaiSentenceBreaker() = default;

// Counts only the first 13 code points, stepping by the length each lead byte
// announces (the text of a UnicodeText is valid UTF-8).
bool ThaiSentenceBreaker::IsShort(const UnicodeText& text) {
  const char* p = text.utf8_data();
  const int32_t length = text.utf8_length();
  int32_t code_points = 0;
  // Stops at 13 code points, so a long text costs no more than a short one: "abc" counts 3 and is
  // short, while any text of 13 or more is not.
  for (int32_t i = 0; i < length && code_points < 13; ++code_points) {
    const unsigned char lead = static_cast<unsigned char>(p[i]);
    i += lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  }
  return code_points < 13;
}

bool ThaiSentenceBreaker::StartsWithBracket(const UnicodeText& text) {
  if (text.utf8_length() == 0) return false;
  // Only ASCII brackets count, opening or closing.
  switch (*text.begin()) {
    case '(': case ')': case '[': case ']': case '{': case '}':
      return true;
    default:
      return false;
  }
}

bool ThaiSentenceBreaker::EndsSentence(const UnicodeText& text) {
  if (text.utf8_length() == 0) return false;
  const char32 c = LastCodepoint(text);
  return c == '!' || c == '.' || c == ';' || c == '?';
}

bool ThaiSentenceBreaker::EndsWithPunctuation(const UnicodeText& text) {
  if (text.utf8_length() == 0) return false;
  const char32 c = LastCodepoint(text);
  return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || c == 0x5B ||
         (c >= 0x5D && c <= 0x60) || (c >= 0x7B && c <= 0x7E) ||
         (c >= 0xA1 && c <= 0xBF) || c == 0xD7 || c == 0xF7 ||
         (c >= 0x2018 && c <= 0x201F) || c == 0x2039 || c == 0x203A;
}

bool ThaiSentenceBreaker::EndsWithPeriod(const UnicodeText& text) {
  return text.utf8_length() > 0 && LastCodepoint(text) == '.';
}

bool ThaiSentenceBreaker::ContainsLetter(const std::string& text) const {
  // SpanNot gives the length of the leading run without letters; anything shorter than the whole
  // text means a letter follows, and an empty text has none.
  return letters_->SpanNot(text.data(), static_cast<int32_t>(text.size())) <
         static_cast<int32_t>(text.size());
}

bool ThaiSentenceBreaker::ShouldBeBroken(const std::string& left, const std::string& right,
                                         const std::string& strategy) {
  if (left.empty() || right.empty()) return false;
  std::string left_storage, right_storage;
  UnicodeText left_text, right_text;
  PrepareText(left, &left_storage, &left_text);
  PrepareText(right, &right_storage, &right_text);
  return ShouldBeBrokenPrepared(left_text, right_text, left, right, strategy);
}

bool ThaiSentenceBreaker::ShouldBeBrokenPrepared(const UnicodeText& left_text,
                                                 const UnicodeText& right_text,
                                                 absl::string_view left,
                                                 absl::string_view right,
                                                 const std::string& strategy) {
  // Repair keeps the length, so an empty view is an empty piece.
  if (left_text.utf8_length() == 0 || right_text.utf8_length() == 0) return false;
  const bool left_short = IsShort(left_text);
  const bool right_short = IsShort(right_text);
  const bool right_bracket = StartsWithBracket(right_text);
  const bool left_ends_sentence = EndsSentence(left_text);
  const bool left_ends_with_punctuation = EndsWithPunctuation(left_text);
  const bool left_ends_with_period = EndsWithPeriod(left_text);
  VLOG(2) << "left_ends_sentence: " << left_ends_sentence
          << "; left_ends_with_punctuation: " << left_ends_with_punctuation;

  bool result;
  // If the strategy names both rule sets, "noneshort" wins because it is tested first.
  if (strategy.find("noneshort") != std::string::npos) {
    if (left_short || right_short) {
      // With a short side, break only after a sentence end, and not when a short left ends in a
      // period: "ok." stays joined to what follows, while "ok!" breaks.
      result = left_ends_sentence && !(left_short && left_ends_with_period);
    } else {
      // Between two long pieces, break unless the left ends in punctuation that is no sentence
      // end; a trailing comma, for example, keeps them joined.
      result = left_ends_sentence || !left_ends_with_punctuation;
    }
  } else if (strategy.find("after25ng") != std::string::npos) {
    // Never break before a bracket or after non-final punctuation; otherwise break only when
    // left_text's size() is above 8.
    if (right_bracket || (left_ends_with_punctuation && !left_ends_sentence)) {
      result = false;
    } else {
      result = left_text.size() > 8;
    }
  } else {
    LOG(FATAL) << "Unrecognized Thai reordering strategy: " << strategy;
    result = false;
  }
  VLOG(2) << "ShouldBeBroken(" << left << ", " << right << ", " << strategy
          << "): " << result;
  return result;
}

bool ThaiSentenceBreaker::ShouldBreakUnits(const PreprocTextUnit& left,
                                           const PreprocTextUnit& right,
                                           const std::string& strategy) {
  // Tokens are joined without separators, so the rules see each unit as one run of text.
  return ShouldBeBroken(JoinUnitTokens(left, ""), JoinUnitTokens(right, ""), strategy);
}

bool ThaiSentenceBreaker::ShouldAddPeriod(const PreprocTextUnit& unit,
                                          const std::string& options) {
  if (options.find("add_periods") == std::string::npos) return false;
  const std::string text = JoinUnitTokens(unit, "");
  if (text.empty()) return false;
  std::string storage;
  UnicodeText unicode;
  PrepareText(text, &storage, &unicode);
  return !EndsSentence(unicode);
}

void ThaiSentenceBreaker::BreakUnits(const PreprocText& in, const std::string& options,
                                     bool merge, PreprocText* out) {
  // out is rebuilt from scratch, copying each token by its surface text.
  out->Clear();
  VLOG(2) << "Break: " << in.Join(" ", " | ");
  PreprocTextUnit* current = nullptr;
  for (int i = 0; i < in.NUnits(); ++i) {
    const PreprocTextUnit& unit = in.GetUnit(i);
    // The first unit always opens a new output unit, and without merge every unit does.
    bool boundary = true;
    if (current != nullptr) {
      const PreprocTextUnit& previous = in.GetUnit(i - 1);
      if (merge) {
        // Only a boundary with a letter on either side is decided by the strategy; between units
        // without letters the break stands.
        if (ContainsLetter(JoinUnitTokens(previous, "")) ||
            ContainsLetter(JoinUnitTokens(unit, ""))) {
          boundary = ShouldBreakUnits(previous, unit, options);
        }
      }
      if (boundary) {
        VLOG(2) << "Break.";
        // The period goes into the unit being closed, before the next one is opened.
        if (ShouldAddPeriod(previous, options)) current->AddToken(".")->set_attach_to_next_token(true);
      } else {
        VLOG(2) << "No break.";
      }
    }
    // With no break, this unit's tokens are appended to current, merging the two units.
    if (boundary) current = out->AddUnit();
    for (int t = 0; t < unit.NTokens(); ++t) {
      current->AddToken(unit.GetToken(t).surface())->set_attach_to_next_token(true);
    }
    VLOG(2) << "After finishing segment " << i << ": " << out->Join(" ", " | ");
  }
  // current is non-null here, since the first unit always opened one; this closes the last unit
  // with a period when one is needed.
  if (in.NUnits() > 0 && ShouldAddPeriod(in.GetUnit(in.NUnits() - 1), options)) {
    current->AddToken(".")->set_attach_to_next_token(true);
  }
}
