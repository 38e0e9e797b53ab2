// Transliteration of a translation through the target Transliteration
// segments: word lists of UTF-8 words, the first of which also holds (at
// the u32 offset stored at segment offset 40) a u32 table from target word
// id to transliteration id, 0 for none. Slots past the segment read as 0.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_TRANSLITERATION_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_TRANSLITERATION_H_

#include <string>

#include "absl/strings/string_view.h"
#include "translating/native_app/dictionary/dict_segments.h"

namespace translating::native_app::mergeddict {

// The transliterations of the text's words joined by single spaces. Words
// are split at spaces and ASCII punctuation other than ' and `; words
// without a transliteration add nothing.
std::string TransliterateTranslation(const DictSegments& state, absl::string_view text);

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_TRANSLITERATION_H_
