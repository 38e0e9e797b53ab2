/*
 * Validates the --source and --target codes of a build. CheckLanguagePair runs CheckCode on the
 * source code and then on the target code. CheckCode requires a well-formed tag, normalises it,
 * looks it up in the language table and refuses Chinese, filling the pair's code and language
 * fields as it goes. Any failure stops the run with *error set, so a bad source code leaves the
 * target code unexamined. Two codes that name the same language are refused last.
 */
#include "tools/dict_builder/language_pair.h"

#include <utility>

#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_replace.h"
#include "base/log_escape.h"
#include "i18n/languages/internal/languages.h"
#include "translating/native_app/dictionary/language_codes.h"

namespace translating::dict_builder {
namespace {

namespace md = native_app::mergeddict;

bool CheckCode(const char* side, const std::string& code, std::string* normalized,
               i18n::languages::Language* lang, std::string* error) {
  // The option is rebuilt as the user wrote it and escaped, so every message below names it the
  // same way, e.g. "--source=pt_BR".
  const std::string option = absl::StrCat("--", side, "=", base::EscapeForLog(code));
  if (!md::IsWellFormedLanguageCode(code)) {
    *error = absl::StrCat(option,
                          " is not a language tag the library accepts (subtags of 1 to 8 ASCII "
                          "letters or digits joined by '-', at most ",
                          md::kMaxLanguageCodeLength, " characters)");
    // An underscore is a common slip (pt_BR for pt-BR), so the message also gives the code with
    // every '_' replaced by '-'.
    if (absl::StrContains(code, '_')) {
      absl::StrAppend(error, "; write ", absl::StrReplaceAll(code, {{"_", "-"}}));
    }
    return false;
  }
  *normalized = md::NormalizeLanguageCode(code);
  // The lookup uses the normalised code, so a tag that the normaliser shortens is judged by what
  // it was shortened to.
  if (!i18n::languages::LanguageFromCode(*normalized, lang)) {
    *error = option + " is not a language code the library knows";
    return false;
  }
  if (md::IsChineseCode(*normalized)) {
    *error = option +
             ": Chinese dictionaries cannot be built; the library loads a Chinese dictionary "
             "only with a script conversion segment (simplified/traditional character "
             "tables), and the builder has no conversion data to write one";
    return false;
  }
  return true;
}

}  // namespace

bool CheckLanguagePair(const std::string& source, const std::string& target, LanguagePair* pair,
                       std::string* error) {
  if (!CheckCode("source", source, &pair->source, &pair->source_lang, error) ||
      !CheckCode("target", target, &pair->target, &pair->target_lang, error)) {
    return false;
  }
  // The code strings and the Language values are compared separately, and the pair is refused when
  // either pair matches.
  if (pair->source == pair->target || pair->source_lang == pair->target_lang) {
    *error = "--source and --target must be two different languages";
    return false;
  }
  return true;
}

}  // namespace translating::dict_builder
