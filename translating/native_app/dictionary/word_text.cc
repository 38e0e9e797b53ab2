/*
 * Turns word ids into text by fetching the coded bytes from the side's word lists and decoding
 * them with that side's Encoding. The cased variant rewrites coded bytes through table T1 before
 * decoding, so case changes happen in the coded form.
 */
#include "translating/native_app/dictionary/word_text.h"

#include "translating/native_app/dictionary/word_lists.h"

namespace translating::native_app::mergeddict {

std::string SourceWordText(const DictSegments& state, uint32_t id) {
  return DecodeWord(state.src_encoding, WordBytesById(state.src_word_lists, id));
}

std::string TargetWordText(const DictSegments& state, uint32_t id) {
  return DecodeWord(state.trg_encoding, WordBytesById(state.trg_word_lists, id));
}

std::string TargetWordTextCased(const DictSegments& state, uint32_t id, int case_mode) {
  std::string bytes = WordBytesById(state.trg_word_lists, id);
  // Mode 1 changes only the first byte, mode 2 every byte and any other mode none; in two-byte
  // coding, mode 1 therefore touches only the first character's high byte.
  const size_t cased = case_mode == 1 ? 1 : (case_mode == 2 ? bytes.size() : 0);
  for (size_t i = 0; i < cased && i < bytes.size(); ++i) {
    bytes[i] = static_cast<char>(
        EncodingByteTable1(state.trg_encoding, static_cast<uint8_t>(bytes[i])));
  }
  return DecodeWord(state.trg_encoding, bytes);
}

}  // namespace translating::native_app::mergeddict
