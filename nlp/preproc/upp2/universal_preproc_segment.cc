/*
 * Decides whether a token is in a script that needs word segmentation and, if so, cuts it into
 * fixed words. Init reads the one known option and checks that the shared segmenter exists.
 * Process finds the token's first non-Common script with FirstStrongScript and tests it against
 * the mask for the chosen mode. It then either cuts the token into single characters, keeping
 * ASCII digit runs together, or asks the shared segmenter. In both modes the words are joined with
 * blanks and split again, and the result is kept only when the words' bytes add up to the token's
 * length.
 */
#include "nlp/preproc/upp2/universal_preproc_segment.h"

#include "absl/strings/numbers.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "base/logging.h"
#include "i18n/utf8/strutil.h"
#include "nlp/components/component_utilities.h"
#include "nlp/preproc/upp2/tovi_slim_segmenter.h"
#include "nlp/preproc/upp2/unicode_scripts.h"
#include "unicode/utf8.h"

namespace nlp {
namespace universal_preprocessor {
namespace {

// Returned when no character outside Common is found. It lies outside 19..35, so no mask accepts
// it.
constexpr int kNoScript = 152;
// Bit (script - 19) for Thai, Lao, Tibetan, Myanmar, Hangul, Khmer, Han.
constexpr uint32_t kCharModeScripts = 0x1082F;
// Bit (script - 19) for Thai, Hangul, Han.
constexpr uint32_t kSlimModeScripts = 0x10021;

// Worked: script 35 (kana and Han, per the tests) shifts by 16, and bit 16 is set in both masks.
// Script 152 fails the range test before any shift happens.
bool InScriptMask(int script, uint32_t mask) {
  return script >= 19 && script <= 35 && ((mask >> (script - 19)) & 1) != 0;
}

bool IsAsciiDigit(absl::string_view piece) {
  return piece.size() == 1 && piece[0] >= '0' && piece[0] <= '9';
}

}  // namespace

void UniversalPreprocSegment::Init(const std::string& options) {
  use_char_segmenter_ = false;
  ComponentOptionPairs pairs;
  ParseComponentOptions(options, &pairs);
  for (const auto& option : pairs) {
    if (option.first == "use_char_segmenter") {
      if (!absl::SimpleAtob(option.second, &use_char_segmenter_)) {
        // A value that SimpleAtob cannot read as a boolean, such as "maybe", ends the process;
        // "no" is read as false.
        LOG(FATAL).AppendCheckFailure("strings::safe_strtob(option.second, &use_char_segmenter_)");
      }
    } else {
      // This includes the chinese_segmenter and similar options of the built-in segment specs,
      // which this component does not read.
      LOG(WARNING) << "unknown argument: '" << option.first << "'";
    }
  }
  CHECK(TOVISlimSegmenter::GetSingleton() != nullptr)
      << "Singleton<TOVISlimSegmenter>::get() != nullptr";
}

int UniversalPreprocSegment::FirstStrongScript(absl::string_view text) {
  const int32_t length = static_cast<int32_t>(text.size());
  int32_t i = 0;
  while (i < length) {
    UChar32 c;
    const int32_t before = i;
    // U8_NEXT advances i past the character. On an ill-formed sequence c is negative, and
    // resetting i to one byte past the start moves the scan forward one byte at a time.
    U8_NEXT(text.data(), i, length, c);
    if (c < 0) {
      c = 0xFFFD;
      i = before + 1;
    }
    const UnicodeScript script = GetUnicodeScript(c);
    // Digits, blanks and punctuation are Common and are passed over, so "12ひ" is judged by "ひ".
    if (script == UScript_Common) continue;
    return FoldScript(script);
  }
  return kNoScript;
}

void UniversalPreprocSegment::Process(int language, const UniversalPreprocTokenList& tokens,
                                      UniversalPreprocTokenList::const_iterator current,
                                      std::vector<UniversalPreprocToken>* new_tokens) const {
  const std::string& text = current->text;
  const int script = FirstStrongScript(text);
  if (use_char_segmenter_) {
    if (!InScriptMask(script, kCharModeScripts)) return;
    std::vector<std::string> words;
    bool previous_digit = false;
    // Worked: "第12回" gives the pieces 第, 1, 2, 回. The 2 follows a digit and is appended to "1", so
    // the words are 第, 12, 回.
    for (absl::string_view piece : absl::StrSplit(text, ByUTF8CharLength(1))) {
      const bool digit = IsAsciiDigit(piece);
      if (digit && previous_digit) {
        words.back().append(piece.data(), piece.size());
      } else {
        words.emplace_back(piece);
      }
      previous_digit = digit;
    }
    // Joining with blanks and splitting again drops any blank that was itself a piece. That is
    // what lets the coverage test below reject tokens holding a space.
    AppendSpaceSplitTokens(absl::StrJoin(words, " "), new_tokens);
  } else {
    if (!InScriptMask(script, kSlimModeScripts)) return;
    std::vector<std::string> words;
    TOVISlimSegmenter::GetSingleton()->Segment(text, &words);
    AppendSpaceSplitTokens(absl::StrJoin(words, " "), new_tokens);
  }
  // Relies on new_tokens arriving empty, as the caller clears it before each component. Worked: "中
  // 国" is 7 bytes, but its words "中" and "国" cover only 6, so the output is cleared and the token
  // is left to later components.
  size_t covered = 0;
  for (UniversalPreprocToken& token : *new_tokens) {
    token.is_fixed = true;
    covered += token.text.size();
  }
  if (covered != text.size()) new_tokens->clear();
}

REGISTER_UNIVERSAL_PREPROC_COMPONENT(UniversalPreprocSegment)

}  // namespace universal_preprocessor
}  // namespace nlp
