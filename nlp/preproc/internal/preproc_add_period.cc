/*
 * Implements PreprocAddPeriod: Init resets every setting to its default and then applies the
 * parsed options, while ValidateOptions runs the same checks without storing anything. Tokenize
 * and Annotate each pass every non-null segment to a per-segment step unless skip_operation holds
 * for the request. Both steps find the last word with LastWordIndex, test a length limit, ask
 * EndsInPunct about that word's own text, and only then add the period and the PERIOD_ADDED
 * annotation. Tokenize adds the period as a token; Annotate attaches it to the last word as
 * appended text.
 */
#include "nlp/preproc/internal/preproc_add_period.h"

#include <algorithm>

#include "absl/strings/ascii.h"
#include "absl/strings/numbers.h"
#include "absl/strings/str_cat.h"
#include "base/log_escape.h"
#include "base/logging.h"
#include "i18n/utf8/unicodeset.h"
#include "nlp/components/component_utilities.h"
#include "nlp/preproc/internal/preproc_utilities.h"
#include "util/utf8/internal/encodingutils.h"
#include "util/utf8/internal/unilib.h"

namespace nlp {
namespace {

constexpr char kEndOfSentence[] = "</s>";
constexpr char kWordPiecePeriod[] = "\xE2\x96\x81.";  // U+2581 '.'

// Unicode general category P, built on first use and never destroyed.
const i18n_utils::UnicodeSet& PunctuationSet() {
  // Built on first call and never freed, so no destructor runs at exit; 5 is the byte length of
  // the pattern.
  static const i18n_utils::UnicodeSet* const set = new i18n_utils::UnicodeSet("[:P:]", 5);
  return *set;
}

// The last UTF-8 character of a non-empty text (U+FFFD when malformed).
char32 LastChar(const std::string& text) {
  // Needs non-empty text, since size() - 1 would wrap; EndsInPunct returns early on empty text.
  size_t start = text.size() - 1;
  // Steps back over at most three continuation bytes (10xxxxxx), the most one UTF-8 character has.
  // Example: "\xC2\xBB" starts at 0xBB, steps back to 0xC2, and decodes U+00BB.
  for (int back = 0; start > 0 && back < 3; ++back) {
    if ((static_cast<unsigned char>(text[start]) & 0xC0) != 0x80) break;
    --start;
  }
  char32 cp = 0;
  // Decodes from the lead byte to the end of the text.
  DecodeRuneN(&cp, text.data() + start, static_cast<int32_t>(text.size() - start));
  return cp;
}

// The segment's size for traces; its text is the user's and stays out.
std::string SegmentSummary(const PreprocSegment& segment) {
  // Only the token count and joined length are logged.
  return absl::StrCat(segment.NumTokens(), " tokens, ", JoinPreprocSegmentTokens(segment).size(),
                      " bytes");
}

// Index of the last word: the last token, or the one before a final
// "</s>"; -1 when there is none.
int32_t LastWordIndex(PreprocSegment* segment) {
  const int32_t n = segment->NumTokens();
  if (n == 0) return -1;
  // Example: {"a", "</s>"} gives 0; a lone "</s>" gives -1, so nothing is added.
  return segment->GetToken(n - 1)->text() == kEndOfSentence ? n - 2 : n - 1;
}

}  // namespace

void PreprocAddPeriod::Init(const std::string& options) {
  // Resetting here makes a second Init start from defaults rather than from earlier options.
  SetMode(PREPROC_TOKENIZE);
  max_sent_len_ = 5;
  ignore_punct_sequences_ = false;
  use_wpm_tokens_ = false;
  skip_operation_ = false;
  ComponentOptionPairs pairs;
  ParseComponentOptions(options, &pairs);
  for (const auto& [key, value] : pairs) {
    // Keys may repeat; a later value overwrites an earlier one.
    if (key == "max_sent_len") {
      if (!absl::SimpleAtoi(value, &max_sent_len_)) {
        // The check text becomes part of the fatal message, which the death test matches.
        LOG(FATAL).AppendCheckFailure("strings::safe_strto32(value, &max_sent_len_)")
            << "Could not parse integer value '" << value << "'";
      }
    } else if (key == "ignore_punct_sequences") {
      if (!absl::SimpleAtob(value, &ignore_punct_sequences_)) {
        LOG(FATAL).AppendCheckFailure("strings::safe_strtob(value, &ignore_punct_sequences_)")
            << "Could not parse boolean value '" << value << "'";
      }
    } else if (key == "use_wpm_tokens") {
      if (!absl::SimpleAtob(value, &use_wpm_tokens_)) {
        LOG(FATAL).AppendCheckFailure("strings::safe_strtob(value, &use_wpm_tokens_)")
            << "Could not parse boolean value '" << value << "'";
      }
    } else if (key == "skip_operation") {
      if (!absl::SimpleAtob(value, &skip_operation_)) {
        LOG(FATAL).AppendCheckFailure("strings::safe_strtob(value, &skip_operation_)")
            << "Could not parse boolean value '" << value << "'";
      }
    } else if (key == "mode") {
      // mode may switch the component to annotate or any other mode ParsePreprocMode accepts.
      PreprocMode mode;
      if (!ParsePreprocMode(value, &mode)) LOG(FATAL) << "Unsupported mode: " << value;
      SetMode(mode);
    } else {
      LOG(FATAL) << "Unknown option \"" << key << "\"";
    }
  }
}

bool PreprocAddPeriod::ValidateOptions(const std::string& options, std::string* error) const {
  ComponentOptionPairs pairs;
  if (!ParseComponentOptions(options, &pairs, error)) return false;
  for (const auto& [key, value] : pairs) {
    // Scratch values: each is parsed only to test it, then discarded.
    int32_t number;
    bool flag;
    if (key == "max_sent_len") {
      if (!absl::SimpleAtoi(value, &number)) {
        *error = absl::StrCat("Could not parse integer value '", value, "'");
        return false;
      }
    } else if (key == "ignore_punct_sequences" || key == "use_wpm_tokens" ||
               key == "skip_operation") {
      if (!absl::SimpleAtob(value, &flag)) {
        *error = absl::StrCat("Could not parse boolean value '", value, "'");
        return false;
      }
    } else if (key == "mode") {
      PreprocMode mode;
      if (!ParsePreprocMode(value, &mode)) {
        *error = absl::StrCat("Unsupported mode: ", value);
        return false;
      }
    } else {
      *error = absl::StrCat("Unknown option \"", key, "\"");
      return false;
    }
  }
  return true;
}

bool PreprocAddPeriod::Skipped(const ExtendedPreprocOptions& options) const {
  // apply_skipped_operations lets one request run an operation configured to be skipped.
  return skip_operation_ && !options.apply_skipped_operations;
}

const char* PreprocAddPeriod::PeriodText() const {
  return use_wpm_tokens_ ? kWordPiecePeriod : ".";
}

void PreprocAddPeriod::Tokenize(const ExtendedPreprocOptions& options,
                                std::vector<std::unique_ptr<PreprocSegment>>* segments) {
  if (Skipped(options)) return;
  for (auto& segment : *segments) {
    if (segment != nullptr) TokenizeSegment(segment.get());
  }
}

void PreprocAddPeriod::Annotate(const ExtendedPreprocOptions& options,
                                std::vector<std::unique_ptr<PreprocSegment>>* segments) {
  if (Skipped(options)) return;
  for (auto& segment : *segments) {
    if (segment != nullptr) AnnotateSegment(segment.get());
  }
}

void PreprocAddPeriod::TokenizeSegment(PreprocSegment* segment) const {
  const int32_t last = LastWordIndex(segment);
  if (last < 0) return;
  // The limit counts every token, a final "</s>" included: with max_sent_len=3, {"a", "b", "</s>"}
  // has 3 tokens and is left alone, while {"a", "</s>"} gets a period.
  if (segment->NumTokens() >= max_sent_len_) return;
  // An added period is itself punctuation, so a second Tokenize adds nothing.
  if (EndsInPunct(*segment->GetToken(last))) return;
  VLOG(1) << SegmentSummary(*segment);
  // Copied before the segment changes.
  const std::string word = segment->GetToken(last)->text();
  // Giving the word and the period at index last keeps the word and puts the period right after
  // it, ahead of a final "</s>"; the tests show the period then carries the word's labels.
  segment->InsertTokens(last, {word, PeriodText()});
  // GetOrAdd keeps a single segment annotation however many periods are added.
  segment->GetOrAddSegmentAnnotation(PERIOD_ADDED);
  VLOG(1) << SegmentSummary(*segment);
}

void PreprocAddPeriod::AnnotateSegment(PreprocSegment* segment) const {
  const int32_t last = LastWordIndex(segment);
  if (last < 0) return;
  int64_t length = 0;
  // Counts pieces of final forms: each token counts one plus its spaces. Example: "▁hel lo" and
  // "▁you" give 2 + 1 = 3, so max_sent_len=3 adds nothing and 4 adds.
  for (const nlp::Token& token : segment->segment()->tokens()) {
    const std::string final_form = PreprocUtilities::GetTokenOutputText(token);
    length += 1 + std::count(final_form.begin(), final_form.end(), ' ');
  }
  if (length >= max_sent_len_) return;
  // Tests the token's text, not its final form, so a period appended earlier does not stop a
  // second Annotate from adding another label.
  if (EndsInPunct(*segment->GetToken(last))) return;
  VLOG(1) << SegmentSummary(*segment);
  segment->AddAppendedTextLabel(last, PeriodText());
  segment->GetOrAddSegmentAnnotation(PERIOD_ADDED);
  VLOG(1) << SegmentSummary(*segment);
}

bool PreprocAddPeriod::EndsInPunct(const nlp::Token& token) const {
  const std::string& text = token.text();
  if (text.empty()) return false;
  // With ignore_punct_sequences, a token longer than one character never counts: "..." and "word."
  // get a period, "." does not.
  if (ignore_punct_sequences_ &&
      EncodingUtils::UTF8StrLen(text.data(), static_cast<int32_t>(text.size())) > 1) {
    return false;
  }
  // Only category P counts: "»" (Pf) stops the period, "+" (Sm) does not.
  const bool result = PunctuationSet().Contains(LastChar(text));
  VLOG(1) << "Ends in punct: '" << base::EscapeForLog(text) << "' " << (result ? 1 : 0);
  return result;
}

// Registers the component under its class name, the name spec strings such as
// "PreprocAddPeriod/ap" use.
REGISTER_PREPROC_COMPONENT(PreprocAddPeriod);

}  // namespace nlp
