#include "nlp/preproc/internal/unicode_normalizer.h"

#include <cstdint>
#include <string>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "absl/container/flat_hash_set.h"
#include "base/logging.h"
#include "nlp/preproc/internal/unicode_normalizer_tables.h"
#include "util/utf8/internal/char32.h"
#include "util/utf8/internal/encodingutils.h"

namespace nlp {
namespace {

struct PairTable {
  absl::flat_hash_map<std::string, std::string> replacements;
  // Second characters of the keys: only pairs ending in one are looked up.
  absl::flat_hash_set<char32> second_characters;
};
using CodePointTable = absl::flat_hash_map<char32, std::string>;

const PairTable& GetPairTable() {
  static const PairTable table = [] {
    PairTable t;
    t.replacements.reserve(kNumUnicodeNormalizerPairs);
    for (const UnicodeNormalizerPair& pair : kUnicodeNormalizerPairs) {
      const std::string key = pair.key;
      const int32_t key_length = static_cast<int32_t>(key.size());
      CHECK_EQ(2, EncodingUtils::UTF8StrLen(key.data(), key_length));
      CHECK(t.replacements.emplace(key, pair.replacement).second)
          << "Duplicate key " << key;
      std::vector<char32> cps;
      EncodingUtils::DecodeUTF8(key, &cps);
      t.second_characters.insert(cps.back());
    }
    return t;
  }();
  return table;
}

const CodePointTable& GetCodePointTable() {
  static const CodePointTable table = [] {
    CodePointTable t;
    t.reserve(kNumUnicodeNormalizerCodePoints);
    for (const UnicodeNormalizerCodePoint& entry : kUnicodeNormalizerCodePoints) {
      CHECK(t.emplace(entry.code_point, entry.replacement).second)
          << "Duplicate code point " << entry.code_point;
    }
    return t;
  }();
  return table;
}

}  // namespace

std::string UnicodeNormalizer::Normalize(absl::string_view s) {
  const PairTable& pairs = GetPairTable();
  const CodePointTable& code_points = GetCodePointTable();
  VLOG(1) << "s: " << s;

  std::vector<char32> cps;
  EncodingUtils::DecodeUTF8(s, &cps);
  const int32_t n = static_cast<int32_t>(cps.size());
  std::string r;
  r.reserve(s.size());
  for (int32_t i = 0; i < n;) {
    const std::string a = EncodingUtils::EncodeUTF8(&cps[i], 1);
    if (i + 1 < n && pairs.second_characters.contains(cps[i + 1])) {
      const std::string b = EncodingUtils::EncodeUTF8(&cps[i + 1], 1);
      auto it = pairs.replacements.find(a + b);
      if (it != pairs.replacements.end()) {
        r += it->second;
        i += 2;
        continue;
      }
    }
    r += a;
    i += 1;
  }
  VLOG(1) << "r: " << r;

  EncodingUtils::DecodeUTF8(r, &cps);
  std::string result;
  result.reserve(r.size());
  for (char32 cp : cps) {
    auto it = code_points.find(cp);
    if (it != code_points.end()) {
      result += it->second;
    } else {
      result += EncodingUtils::EncodeUTF8(&cp, 1);
    }
  }
  VLOG(1) << "r: " << result;
  return result;
}

}  // namespace nlp
