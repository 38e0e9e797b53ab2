/*
 * Reduces language codes to their lower-case primary subtag and tests it against fixed sets. The
 * code's form is checked before it enters a file name. A few exact script-tagged codes are mapped
 * to the bare code, and directory and file names are joined into paths.
 */
#include "translating/native_app/dictionary/language_codes.h"

#include <algorithm>
#include <initializer_list>

#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_split.h"

namespace translating::native_app::mergeddict {
namespace {

// A code whose primary subtag is empty, such as "" or "-ja", is in no set.
bool PrimaryIn(absl::string_view code, std::initializer_list<absl::string_view> set) {
  const std::string primary = PrimaryLanguage(code);
  return !primary.empty() && std::find(set.begin(), set.end(), primary) != set.end();
}

}  // namespace

std::string PrimaryLanguage(absl::string_view code) {
  // With no '-', find returns npos and substr keeps the whole code, so "ZH-tw" gives "zh" and "KO"
  // gives "ko".
  return absl::AsciiStrToLower(code.substr(0, code.find('-')));
}

bool IsWellFormedLanguageCode(absl::string_view code) {
  if (code.empty() || code.size() > kMaxLanguageCodeLength) return false;
  // Splitting on '-' yields empty pieces for "en--US", "-en" or "en-", and these are rejected.
  for (absl::string_view subtag : absl::StrSplit(code, '-')) {
    if (subtag.empty() || subtag.size() > 8) return false;
    for (char c : subtag) {
      if (!absl::ascii_isalnum(static_cast<unsigned char>(c))) return false;
    }
  }
  return true;
}

std::string NormalizeLanguageCode(absl::string_view code) {
  // Exact and case-sensitive: "zh-hans" and "zh-Hans-CN" come back unchanged.
  if (code == "zh-Hans" || code == "zh-Hant") return "zh";
  if (code == "sr-Cyrl") return "sr";
  return std::string(code);
}

bool IsInLanguageSetA(absl::string_view code) {
  return PrimaryIn(code, {"ban", "ja", "jv", "jw", "km", "ko", "lo", "my", "su", "th", "zh"});
}

bool IsInLanguageSetB(absl::string_view code) {
  return PrimaryIn(code, {"ban", "jv", "jw", "km", "lo", "my", "su"});
}

bool IsChineseCode(absl::string_view code) { return PrimaryLanguage(code) == "zh"; }

bool IsTraditionalChineseCode(absl::string_view code) {
  // The whole code is compared, so "zh-Hant-TW" and plain "zh" are not traditional here.
  return absl::EqualsIgnoreCase(code, "zh-Hant");
}

std::string JoinPath(absl::string_view dir, absl::string_view name) {
  // No separator is removed or checked: "d/" gives "d//name" and "" gives "/name".
  return absl::StrCat(dir, "/", name);
}

}  // namespace translating::native_app::mergeddict
