// The one-byte character coding of a built dictionary's words.
//
// ASCII codes as itself; every other character the input uses gets a code
// from 128 on, in code-point order, so at most 128 of them fit. Letters
// with a base letter in ASCII (by canonical decomposition: ä, é, ...) sort
// and match as variants of it; upper- and lower-case forms map onto each
// other when both are coded. Control characters and characters outside
// the Basic Multilingual Plane cannot be coded.
#ifndef TOOLS_DICT_BUILDER_DICTIONARY_ENCODING_H_
#define TOOLS_DICT_BUILDER_DICTIONARY_ENCODING_H_

#include <cstdint>
#include <set>
#include <string>

#include "absl/strings/string_view.h"
#include "translating/native_app/dictionary/testing/segment_payload_writer.h"

namespace translating::dict_builder {

constexpr size_t kMaxExtraCharacters = 128;

class CharacterSet {
 public:
  // Adds the characters of UTF-8 `text`. False with *why (nothing added)
  // when the text is not UTF-8 or holds a character that cannot be coded.
  bool Add(absl::string_view text, std::string* why);
  const std::set<uint16_t>& extra() const { return extra_; }
  native_app::mergeddict::fixtures::EncodingSpec Encoding() const;

 private:
  std::set<uint16_t> extra_;  // beyond ASCII
};

// Coded bytes of `word` under `spec`; every character must have been added.
std::string CodeWord(const native_app::mergeddict::fixtures::EncodingSpec& spec,
                     absl::string_view word);

}  // namespace translating::dict_builder

#endif  // TOOLS_DICT_BUILDER_DICTIONARY_ENCODING_H_
