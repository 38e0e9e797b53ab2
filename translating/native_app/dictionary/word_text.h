// Texts of dictionary word ids: the coded bytes of a word list entry
// (WordBytesById) decoded with the side's Encoding.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_WORD_TEXT_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_WORD_TEXT_H_

#include <cstdint>
#include <string>

#include "translating/native_app/dictionary/dict_segments.h"

namespace translating::native_app::mergeddict {

std::string SourceWordText(const DictSegments& state, uint32_t id);
std::string TargetWordText(const DictSegments& state, uint32_t id);

// Case modes of TargetWordTextCased: 0 as stored, 1 first character upper
// case (T1 of the first coded byte), 2 every coded byte through T1.
std::string TargetWordTextCased(const DictSegments& state, uint32_t id, int case_mode);

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_WORD_TEXT_H_
