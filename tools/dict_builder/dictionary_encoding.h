// The character coding of a built dictionary's words, chosen by the
// characters the input uses.
//
// One byte while at most 128 characters beyond ASCII are used: ASCII codes
// as itself; every other character gets a code from 128 on, in code-point
// order. Letters with a base letter in ASCII (by canonical decomposition:
// ä, é, ...) sort and match as variants of it; upper- and lower-case forms
// map onto each other when both are coded.
// Two bytes with more characters (Japanese, Chinese, ...): a character
// codes as the code of its Unicode high byte (1, 2, ... in the order of the
// high bytes used) followed by its low byte; words sort byte-wise and match
// only exactly.
// Control characters and characters outside the Basic Multilingual Plane
// cannot be coded.
#ifndef TOOLS_DICT_BUILDER_DICTIONARY_ENCODING_H_
#define TOOLS_DICT_BUILDER_DICTIONARY_ENCODING_H_

#include <cstdint>
#include <set>
#include <string>

#include "absl/strings/string_view.h"
#include "translating/native_app/dictionary/testing/segment_payload_writer.h"

namespace translating::dict_builder {

// Characters beyond ASCII that the one-byte coding holds.
constexpr size_t kMaxExtraCharacters = 128;

class CharacterSet {
 public:
  // False with *why when UTF-8 `text` is not valid or holds a character
  // that no coding holds.
  static bool Codable(absl::string_view text, std::string* why);
  // Adds the characters of `text`, which must be Codable.
  void Add(absl::string_view text);
  const std::set<uint16_t>& extra() const { return extra_; }
  bool two_byte() const { return extra_.size() > kMaxExtraCharacters; }
  native_app::mergeddict::fixtures::EncodingSpec Encoding() const;

 private:
  std::set<uint16_t> extra_;  // beyond ASCII
};

// Coded bytes of `word` under `spec`; every character must have been added.
std::string CodeWord(const native_app::mergeddict::fixtures::EncodingSpec& spec,
                     absl::string_view word);

}  // namespace translating::dict_builder

#endif  // TOOLS_DICT_BUILDER_DICTIONARY_ENCODING_H_
