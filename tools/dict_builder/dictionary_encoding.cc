/*
 * Checks, collects and codes the characters of dictionary words. Codable screens UTF-8 text, and
 * Add keeps each non-ASCII code point of the Basic Multilingual Plane in a sorted set. Encoding
 * turns that set into a one- or two-byte EncodingSpec, and CodeWord writes a word's bytes under
 * that spec. Encoding must run after every Add, and CodeWord takes only words whose characters
 * were all added, or its CHECKs stop the program.
 */
#include "tools/dict_builder/dictionary_encoding.h"

#include <algorithm>
#include <map>
#include <vector>

#include "absl/strings/str_format.h"
#include "base/logging.h"
#include "unicode/normalizer2.h"
#include "unicode/uchar.h"
#include "unicode/unistr.h"
#include "unicode/utf8.h"

namespace translating::dict_builder {
namespace {

namespace fx = native_app::mergeddict::fixtures;

// The ASCII letter `cp` decomposes to first, or 0.
char AsciiBase(UChar32 cp) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
  if (U_FAILURE(status)) return 0;
  icu::UnicodeString decomposed;
  // Characters with no canonical decomposition, ASCII among them, give 0.
  if (!nfd->getDecomposition(cp, decomposed) || decomposed.length() == 0) return 0;
  const UChar32 base = decomposed.char32At(0);
  // For example, é (U+00E9) decomposes to e followed by U+0301, which gives 'e'.
  return base < 128 && u_isalpha(base) ? static_cast<char>(base) : 0;
}

}  // namespace

bool CharacterSet::Codable(absl::string_view text, std::string* why) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const int32_t length = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < length;) {
    UChar32 cp;
    // U8_NEXT moves i past one sequence and sets cp negative on malformed bytes.
    U8_NEXT(bytes, i, length, cp);
    if (cp < 0) {
      *why = "not valid UTF-8";
      return false;
    }
    if (u_iscntrl(cp)) {
      *why = absl::StrFormat("control character U+%04X cannot be coded", cp);
      return false;
    }
    if (cp > 0xFFFF) {
      *why = absl::StrFormat(
          "character U+%04X cannot be coded (outside the Basic Multilingual Plane)", cp);
      return false;
    }
  }
  return true;
}

void CharacterSet::Add(absl::string_view text) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const int32_t length = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < length;) {
    UChar32 cp;
    U8_NEXT(bytes, i, length, cp);
    // Negative (malformed) values and ASCII are skipped, so the cast to uint16_t never loses bits.
    if (cp >= 128 && cp <= 0xFFFF) extra_.insert(static_cast<uint16_t>(cp));
  }
}

fx::EncodingSpec CharacterSet::Encoding() const {
  if (two_byte()) {
    // ASCII always has its high byte: target words and numbers use it.
    std::set<uint8_t> high = {0};
    // For example, Cyrillic U+0410 adds high byte 0x04.
    for (uint16_t cp : extra_) high.insert(static_cast<uint8_t>(cp >> 8));
    // Valid UTF-8 holds no surrogates, so at most 248 high bytes occur
    // and every one gets a code from 1 to 255.
    CHECK_LE(high.size(), 255u);
    return fx::TwoByteEncoding({high.begin(), high.end()});
  }
  const std::vector<uint16_t> extra(extra_.begin(), extra_.end());
  std::map<uint16_t, char> variants;
  for (uint16_t cp : extra) {
    if (const char base = AsciiBase(cp)) variants[cp] = base;
  }
  fx::EncodingSpec spec = fx::ClassLatinEncoding(extra, variants);
  std::map<UChar32, uint8_t> code_of;
  for (int c = 0; c < 128; ++c) code_of[c] = static_cast<uint8_t>(c);
  // The set is sorted, so the i-th extra character gets code 128 + i. At most 128 extras reach
  // this branch, so codes stay within 128 to 255.
  for (size_t i = 0; i < extra.size(); ++i) code_of[extra[i]] = static_cast<uint8_t>(128 + i);
  for (size_t i = 0; i < extra.size(); ++i) {
    const uint8_t code = static_cast<uint8_t>(128 + i);
    // An entry goes into t1 (upper) or t2 (lower) only when the mapped form is itself coded. A
    // character already in that case maps to its own code.
    const auto upper = code_of.find(u_toupper(extra[i]));
    const auto lower = code_of.find(u_tolower(extra[i]));
    if (upper != code_of.end()) spec.t1[code] = upper->second;
    if (lower != code_of.end()) spec.t2[code] = lower->second;
  }
  return spec;
}

std::string CodeWord(const fx::EncodingSpec& spec, absl::string_view word) {
  std::string out;
  const auto* bytes = reinterpret_cast<const uint8_t*>(word.data());
  const int32_t length = static_cast<int32_t>(word.size());
  for (int32_t i = 0; i < length;) {
    UChar32 cp;
    U8_NEXT(bytes, i, length, cp);
    if (spec.charactersize == 2) {
      // The index holds sorted (high byte, code) pairs, so searching with code 0 finds the pair
      // for cp's high byte. For example, 猫 U+732B looks up 0x73, and its low byte 0x2B follows the
      // code.
      const auto it = std::lower_bound(
          spec.index.begin(), spec.index.end(),
          std::make_pair(static_cast<uint16_t>(cp >> 8), uint8_t{0}));
      CHECK(cp >= 0 && it != spec.index.end() && it->first == (cp >> 8))
          << "character not in the Encoding";
      out.push_back(static_cast<char>(it->second));
      out.push_back(static_cast<char>(cp & 0xFF));
      continue;
    }
    if (cp >= 0 && cp < 128) {
      out.push_back(static_cast<char>(cp));
      continue;
    }
    const auto it = std::lower_bound(spec.index.begin(), spec.index.end(),
                                     std::make_pair(static_cast<uint16_t>(cp), uint8_t{0}));
    CHECK(it != spec.index.end() && it->first == cp) << "character not in the Encoding";
    out.push_back(static_cast<char>(it->second));
  }
  return out;
}

}  // namespace translating::dict_builder
