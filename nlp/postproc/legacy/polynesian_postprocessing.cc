/*
 * Rewrites each finished token's output form with ʻokina normalisation. Every apostrophe before an
 * ASCII vowel becomes U+02BB. A word-initial one then reverts to an apostrophe unless the
 * ASCII-lowercased result is on the whitelist. The whitelist depends on the processor's language:
 * Hawaiian and Samoan have their own lists, and any other language gets an empty one plus an ERROR
 * line per lookup.
 */
#include "nlp/postproc/legacy/polynesian_postprocessing.h"

#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "base/log_escape.h"
#include "base/logging.h"
#include "i18n/languages/language_enum.h"
#include "nlp/postproc/legacy/polynesian_postprocessing_okina_whitelist.h"
#include "re2/re2.h"

namespace nlp {
namespace legacy_postproc {
namespace {

constexpr absl::string_view kOkina = "\u02BB";

const RE2& ApostropheBeforeVowel() {
  // Built once and never freed. The capture keeps the vowel so the replacement can write it back
  // after the ʻokina.
  static const RE2* const re = new RE2("'([aeiouAEIOU])");
  return *re;
}

}  // namespace

bool PolynesianPostProcessor::FinishToken(PreprocTextToken* token) {
  token->SetText(NormalizeOkina(token->normalized()));
  return true;
}

std::string PolynesianPostProcessor::NormalizeOkina(absl::string_view word) const {
  std::string result(word);
  // "ka'a" becomes "kaʻa", and "'a'ole" becomes "ʻaʻole".
  RE2::GlobalReplace(&result, ApostropheBeforeVowel(), "\u02BB\\1");
  // Applies only when the word began with an apostrophe that was converted. "'xyz" and "'" never
  // reach the lookup.
  if (!word.empty() && word[0] == '\'' && result.size() >= 2 &&
      absl::StartsWith(result, kOkina)) {
    // Looks up the converted word, so "'Ole" checks "ʻole" and keeps its ʻokina.
    if (OkinaInitialWhitelist().count(absl::AsciiStrToLower(result)) == 0) {
      // Restores only the initial apostrophe: "'aloha'e" becomes "'alohaʻe".
      result.replace(0, kOkina.size(), "'");
      VLOG(3) << base::EscapeForLog(result)
              << " is not on ʻokina-initial whitelist, so the initial apostrophe in "
              << base::EscapeForLog(word) << " was not converted to an ʻokina";
    }
  }
  if (result != word) {
    VLOG(3) << "ʻOkina normalization changed " << base::EscapeForLog(word) << " into "
            << base::EscapeForLog(result);
  }
  return result;
}

const std::set<std::string>& PolynesianPostProcessor::OkinaInitialWhitelist() const {
  const std::set<std::string>& hawaiian = HawaiianOkinaWhitelist();
  const std::set<std::string>& samoan = SamoanOkinaWhitelist();
  const std::set<std::string>& empty = EmptyOkinaWhitelist();
  // Logged only on the first call in the process.
  LOG_FIRST_N(INFO, 1) << "Loaded " << hawaiian.size() << " Hawaiian words and " << samoan.size()
                       << " Samoan words into okina-initial whitelists.";
  if (language() == i18n::languages::HAWAIIAN) return hawaiian;
  if (language() == i18n::languages::SAMOAN) return samoan;
  LOG(ERROR) << "PolynesianPostProcessor used for a language other than "
             << "Hawaiian or Samoan.";
  return empty;
}

}  // namespace legacy_postproc

REGISTER_POSTPROC_COMPONENT(PolynesianPostprocessor);

}  // namespace nlp
