/*
 * Implements Normalize with two hash tables built once from the compiled-in arrays: one keyed by
 * two-code-point UTF-8 strings and one keyed by single code points. Normalize decodes the input
 * and rewrites matching pairs in one greedy left-to-right pass. It then decodes that result again
 * and maps each code point through the second table. A replacement written by the pair pass can
 * still be remapped, but the output of the second pass is never looked up again.
 */
#include "nlp/preproc/internal/unicode_normalizer.h"

#include <cstdint>
#include <string>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "absl/strings/string_view.h"
#include "base/logging.h"
#include "nlp/preproc/internal/unicode_normalizer_tables.h"
#include "util/gtl/presized_hash_table.h"
#include "util/utf8/internal/char32.h"
#include "util/utf8/internal/encodingutils.h"

namespace nlp {
namespace {

// The tables view the compiled-in strings and take all their memory when
// they are constructed (see presized_hash_table.h), so filling them cannot
// throw. A table whose construction throws is built again by the next call,
// as C++ does for a function-local static whose initialiser throws.
using PairTable = absl::flat_hash_map<absl::string_view, absl::string_view>;
using CodePointTable = absl::flat_hash_map<char32, absl::string_view>;

const PairTable& GetPairTable() {
  static const PairTable table = [] {
    auto t = gtl::PresizedHashTable<PairTable>(kNumUnicodeNormalizerPairs);
    for (const UnicodeNormalizerPair& pair : kUnicodeNormalizerPairs) {
      const absl::string_view key = pair.key;
      const int32_t key_length = static_cast<int32_t>(key.size());
      // Normalize only looks up windows of exactly two code points, so a key of any other length
      // could never match. The CHECK makes such an entry fatal on first use, as a duplicate key
      // is.
      CHECK_EQ(2, EncodingUtils::UTF8StrLen(key.data(), key_length));
      CHECK(t.emplace(key, pair.replacement).second) << "Duplicate key " << key;
    }
    return t;
  }();
  return table;
}

const CodePointTable& GetCodePointTable() {
  static const CodePointTable table = [] {
    auto t = gtl::PresizedHashTable<CodePointTable>(kNumUnicodeNormalizerCodePoints);
    for (const UnicodeNormalizerCodePoint& entry : kUnicodeNormalizerCodePoints) {
      CHECK(t.emplace(entry.code_point, entry.replacement).second)
          << "Duplicate code point " << entry.code_point;
    }
    return t;
  }();
  return table;
}

void AppendCodePoint(char32 cp, std::string* out) {
  char bytes[4];
  // EncodeUTF8Char returns the number of bytes it wrote, from one to four, so only those bytes are
  // appended.
  out->append(bytes, EncodingUtils::EncodeUTF8Char(cp, bytes));
}

}  // namespace

std::string UnicodeNormalizer::Normalize(absl::string_view s) {
  const PairTable& pairs = GetPairTable();
  const CodePointTable& code_points = GetCodePointTable();
  VLOG(1) << "s: " << s;

  std::vector<char32> cps;
  EncodingUtils::DecodeUTF8(s, &cps);
  const size_t n = cps.size();
  std::string r;
  r.reserve(s.size());
  // A matched pair consumes both of its code points, so pairs never overlap. For example, with
  // three U+1361 the first two become "." and the third passes on alone.
  for (size_t i = 0; i < n;) {
    if (i + 1 < n) {
      // Two UTF-8 encodings of at most four bytes each fit in eight bytes.
      char pair[8];
      const int32_t first = EncodingUtils::EncodeUTF8Char(cps[i], pair);
      const int32_t length = first + EncodingUtils::EncodeUTF8Char(cps[i + 1], pair + first);
      auto it = pairs.find(absl::string_view(pair, length));
      if (it != pairs.end()) {
        r.append(it->second.data(), it->second.size());
        i += 2;
        continue;
      }
    }
    AppendCodePoint(cps[i], &r);
    i += 1;
  }
  VLOG(1) << "r: " << r;

  // The second pass reads the pair pass's output, so text written by a pair replacement is itself
  // mapped through the code-point table.
  EncodingUtils::DecodeUTF8(r, &cps);
  std::string result;
  result.reserve(r.size());
  for (char32 cp : cps) {
    auto it = code_points.find(cp);
    if (it != code_points.end()) {
      result.append(it->second.data(), it->second.size());
    } else {
      AppendCodePoint(cp, &result);
    }
  }
  VLOG(1) << "r: " << result;
  return result;
}

}  // namespace nlp
