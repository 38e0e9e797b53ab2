// Language-code tests shared by the dictionary loader and the request road.
//
// The primary subtag is the text before the first '-', or the whole code;
// an empty primary subtag is in no set. Every language test compares the
// primary subtag in ASCII lower case (PrimaryLanguage), as the language
// table does ("ZH" and "zh-TW" are Chinese, as "zh" is). File names keep
// the code as given (after NormalizeLanguageCode).
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_LANGUAGE_CODES_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_LANGUAGE_CODES_H_

#include <cstddef>
#include <string>

#include "absl/strings/string_view.h"

namespace translating::native_app::mergeddict {

// Longest code a dictionary file's header holds (its 16-byte field keeps a
// NUL).
inline constexpr size_t kMaxLanguageCodeLength = 15;

// Whether `code` has the form of a language tag and may become part of a
// file name: subtags of 1 to 8 ASCII letters or digits joined by single
// '-', at most kMaxLanguageCodeLength bytes in all.
bool IsWellFormedLanguageCode(absl::string_view code);

// The primary subtag of `code` in ASCII lower case: the one form the
// language tests below compare.
std::string PrimaryLanguage(absl::string_view code);

// "zh" for exactly "zh-Hans" or "zh-Hant", "sr" for exactly "sr-Cyrl",
// otherwise the code unchanged.
std::string NormalizeLanguageCode(absl::string_view code);
// Primary subtag in ban, ja, jv, jw, km, ko, lo, my, su, th, zh.
bool IsInLanguageSetA(absl::string_view code);
// Primary subtag in ban, jv, jw, km, lo, my, su.
bool IsInLanguageSetB(absl::string_view code);
bool IsChineseCode(absl::string_view code);
// "zh-Hant" in any letter case.
bool IsTraditionalChineseCode(absl::string_view code);

// dir + "/" + name, also when dir is empty or ends in '/'.
std::string JoinPath(absl::string_view dir, absl::string_view name);

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_LANGUAGE_CODES_H_
