/*
 * Implements the Latin post-processor's overrides: rebuilding the tokens from their surfaces,
 * capitalising the first word of each sentence through ICU title-casing, writing Romanian
 * comma-below letters and attaching English "n't" to its verb. RemoveSuffixes and
 * SelectiveTrueCase both write the text in FromString form (blanks between tokens, tabs between
 * units) and parse it back, so the tokens are rebuilt from that string. SelectiveTrueCase then
 * checks fatally that the unit and token counts did not change.
 */
#include "nlp/postproc/legacy/latin_postprocessing.h"

#include <set>
#include <vector>

#include "absl/strings/ascii.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_replace.h"
#include "absl/strings/str_split.h"
#include "base/log_escape.h"
#include "base/logging.h"
#include "i18n/icu/errorcode.h"
#include "i18n/languages/internal/languages.h"
#include "unicode/bytestream.h"
#include "unicode/casemap.h"
#include "unicode/stringoptions.h"

namespace nlp {
namespace legacy_postproc {
namespace {

// Words that take a following "n't", compared in ASCII lower case. The set is built on first use
// and never freed.
const std::set<std::string>& ContractionStems() {
  static const std::set<std::string>* const stems = new std::set<std::string>{
      "might", "are", "ca", "could", "did", "do", "does", "had", "has", "have",
      "is", "need", "ai", "should", "was", "were", "would", "must", "wo", "sha"};
  return *stems;
}

// Surfaces of each unit joined with " " (empty ones included), units with
// "\t": the form FromString reads back.
std::string JoinAllSurfaces(const PreprocText& text) {
  std::vector<std::string> units;
  units.reserve(text.NUnits());
  for (int u = 0; u < text.NUnits(); ++u) {
    const PreprocTextUnit& unit = text.GetUnit(u);
    std::vector<absl::string_view> surfaces;
    surfaces.reserve(unit.NTokens());
    for (int i = 0; i < unit.NTokens(); ++i) surfaces.push_back(unit.GetToken(i).surface());
    units.push_back(absl::StrJoin(surfaces, " "));
  }
  return absl::StrJoin(units, "\t");
}

// After one of these words, the next non-punctuation word is capitalised again.
bool StartsNewSentence(absl::string_view word) {
  return word == "#--#" || word == "." || word == "!" || word == "?";
}

}  // namespace

std::string TitleCaseFirst(const std::string& locale, absl::string_view word) {
  std::string out;
  icu::StringByteSink<std::string> sink(&out);
  kelpicu::ErrorCode status;
  // WHOLE_STRING treats the input as one word, so only its first cased character is title-cased.
  // NO_LOWERCASE leaves the rest as written: "éTé" becomes "ÉTé". The locale selects language
  // rules such as Turkish dotted capitals.
  icu::CaseMap::utf8ToTitle(locale.c_str(), U_TITLECASE_WHOLE_STRING | U_TITLECASE_NO_LOWERCASE,
                            /*iter=*/nullptr,
                            icu::StringPiece(word.data(), static_cast<int32_t>(word.size())),
                            sink, /*edits=*/nullptr, status);
  // Running out of memory is raised before any other failure falls back to the original word.
  status.ThrowIfOutOfMemory();
  // A failed or empty result keeps the word: the token count must not change.
  if (status.isFailure() || out.empty()) return std::string(word);
  return out;
}

void TitleCaseFirstInPlace(const std::string& locale, std::string* word) {
  *word = TitleCaseFirst(locale, *word);
}

void LatinPostProcessor::RemoveSuffixes(PreprocText* text) {
  text->FromString(JoinAllSurfaces(*text));
}

void LatinPostProcessor::SelectiveTrueCase(absl::string_view source_sentence,
                                           bool skip_capitalization, bool title_case,
                                           PreprocText* text) {
  // Taken before the rewrite so the fatal checks below can compare.
  const int input_nunits = text->NUnits();
  const int input_ntokens = text->NTokens();
  const bool capitalise =
      !skip_capitalization &&
      !StartsWithLowercase(source_sentence.data(), static_cast<int>(source_sentence.size()));
  const char* const flag = capitalise ? "true" : "false";
  VLOG(2) << "source_sentence: '" << base::EscapeForLog(source_sentence) << "'";
  const std::string locale = i18n::languages::LanguageCode(
      static_cast<i18n::languages::Language>(language()));
  std::vector<std::string> unit_strings;
  unit_strings.reserve(input_nunits);
  for (int u = 0; u < input_nunits; ++u) {
    // One word per token holds only while no surface contains a blank. The count checks below
    // catch any mismatch.
    std::vector<std::string> words = absl::StrSplit(JoinUnitTokens(text->GetUnit(u), " "), ' ');
    VLOG(1) << "TrueCase input (" << flag << "," << flag << "): '"
            << base::EscapeForLog(absl::StrJoin(words, " ")) << "'";
    if (capitalise) {
      // Reset for each unit, so every unit's first non-punctuation word is title-cased. For
      // example, "hello . world" becomes "Hello . World".
      bool done = false;
      for (std::string& word : words) {
        if (!done && !IsPunctuationToken(word)) {
          VLOG(5) << "Before: " << base::EscapeForLog(word);
          TitleCaseFirstInPlace(locale, &word);
          VLOG(5) << "After: " << base::EscapeForLog(word);
          done = true;
        }
        if (StartsNewSentence(word)) done = false;
      }
    }
    VLOG(5) << "After Upper: " << base::EscapeForLog(absl::StrJoin(words, " "));
    for (std::string& word : words) {
      // Rewritten only after capitalisation, so "#--#" still counted as a sentence boundary.
      if (word == "#--#") word = "--";
    }
    VLOG(1) << "TrueCase output (" << flag << "," << flag << "): '"
            << base::EscapeForLog(absl::StrJoin(words, " ")) << "'";
    unit_strings.push_back(absl::StrJoin(words, " "));
  }
  // Units are rejoined with tabs so that FromString rebuilds the same unit split.
  text->FromString(absl::StrJoin(unit_strings, "\t"));
  if (input_nunits != text->NUnits()) {
    ::base::logging_internal::LogMessageFatal(__FILE__, __LINE__)
        .AppendCheckFailure("input_nunits == pptext->NUnits()");
  }
  if (input_ntokens != text->NTokens()) {
    ::base::logging_internal::LogMessageFatal(__FILE__, __LINE__)
        .AppendCheckFailure("input_ntokens == pptext->NTokens()");
  }
  VLOG(3) << "LatinPostProcessor::PostProcess() After SelectiveTrueCase(): "
          << base::EscapeForLog(text->ToString());
}

void LatinPostProcessor::FixCharacters(int language, std::string* text) {
  // Only Romanian text changes; for any other language the string is left as it is.
  if (language != i18n::languages::ROMANIAN) return;
  // s, S, t, T with cedilla -> with comma below.
  absl::StrReplaceAll({{"\u015F", "\u0219"}}, text);
  absl::StrReplaceAll({{"\u015E", "\u0218"}}, text);
  absl::StrReplaceAll({{"\u0163", "\u021B"}}, text);
  absl::StrReplaceAll({{"\u0162", "\u021A"}}, text);
}

void LatinPostProcessor::MergeContractions(int language, PreprocText* text) {
  if (language != i18n::languages::ENGLISH) return;
  for (int u = 0; u < text->NUnits(); ++u) {
    PreprocTextUnit* unit = text->GetMutableUnit(u);
    // Starts at 1 because "n't" needs a stem token before it.
    for (int i = 1; i < unit->NTokens(); ++i) {
      if (absl::AsciiStrToLower(unit->GetToken(i).surface()) != "n't") continue;
      PreprocTextToken* stem = unit->GetMutableToken(i - 1);
      // For example, in "Could n't" the stem lowercases to "could", which is in the set, so it is
      // marked to attach to "n't". "hello n't" stays as it is.
      if (ContractionStems().count(absl::AsciiStrToLower(stem->surface())) != 0) {
        stem->set_attach_to_next_token(true);
      }
    }
  }
}

}  // namespace legacy_postproc

REGISTER_POSTPROC_COMPONENT(LatinPostprocessor);

}  // namespace nlp
