/*
 * Builds a map from look-alike code points to canonical ones and rewrites one token's UTF-8 text
 * with it, recording where each output character came from. FillCharMap must fill the map before
 * NormalizeTokenText, which only reads it. NormalizeTokenText first decodes the whole input into
 * code points with their consumed byte counts (DecodeConsumed). It then walks them, trying special
 * cases first: the ASCII fast path, half-width katakana, a doubled U+1361, a backtick after
 * U+0530..U+058F and blank-like code points. Every other code point goes through the map, and one
 * the map lacks is copied unchanged.
 */
#include "nlp/preproc/upp2/char_normalization.h"

#include "base/logging.h"
#include "i18n/utf8/letter.h"
#include "nlp/preproc/upp2/universal_preproc_token.h"
#include "nlp/preproc/upp2/upp2_vlog.h"
#include "util/utf8/internal/encodingutils.h"
#include "util/utf8/internal/unilib.h"

namespace nlp {
namespace universal_preprocessor {
namespace {

// Digit zero of each script whose ten digits map to "0".."9".
constexpr char32 kDigitZeros[] = {0x0660, 0x06F0, 0x0966, 0x09E6, 0x0A66, 0x0AE6,
                                  0x0BE6, 0x0C66, 0x0CE6, 0x0D66, 0x0E50, 0x0ED0,
                                  0x0F20, 0x1040, 0x1090, 0x17E0, 0xFF10};

// FillCharMap expands each range into one map entry per code point, all sharing the same target.
struct CharRange {
  char32 first;
  char32 last;
  char32 target;
};

// Punctuation, quotes, dashes and currency signs: [first, last] -> target.
constexpr CharRange kPunctuationRanges[] = {
    {0x203C, 0x203C, 0x0021},
    {0xFE57, 0xFE57, 0x0021},
    {0x00AB, 0x00AB, 0x0022},
    {0x00BB, 0x00BB, 0x0022},
    {0x201C, 0x201F, 0x0022},
    {0x2033, 0x2034, 0x0022},
    {0x2036, 0x2037, 0x0022},
    {0x2057, 0x2057, 0x0022},
    {0x300A, 0x3011, 0x0022},
    {0x3014, 0x3017, 0x0022},
    {0x301D, 0x301F, 0x0022},
    {0xFF62, 0xFF63, 0x0022},
    {0xFE5F, 0xFE5F, 0x0023},
    {0xFE69, 0xFE69, 0x0024},
    {0x066A, 0x066A, 0x0025},
    {0x2030, 0x2031, 0x0025},
    {0xFE6A, 0xFE6A, 0x0025},
    {0xFE60, 0xFE60, 0x0026},
    {0x2018, 0x201B, 0x0027},
    {0x2032, 0x2032, 0x0027},
    {0x2035, 0x2035, 0x0027},
    {0x0F3A, 0x0F3A, 0x0028},
    {0x0F3C, 0x0F3C, 0x0028},
    {0xFE59, 0xFE59, 0x0028},
    {0xFF60, 0xFF60, 0x0028},
    {0x0F3B, 0x0F3B, 0x0029},
    {0x0F3D, 0x0F3D, 0x0029},
    {0xFE5A, 0xFE5A, 0x0029},
    {0xFF5F, 0xFF5F, 0x0029},
    {0x2217, 0x2217, 0x002A},
    {0xFE61, 0xFE61, 0x002A},
    {0xFE62, 0xFE62, 0x002B},
    {0x055D, 0x055D, 0x002C},
    {0x060C, 0x060C, 0x002C},
    {0x0F14, 0x0F14, 0x002C},
    {0x1363, 0x1363, 0x002C},
    {0x3001, 0x3001, 0x002C},
    {0xFE50, 0xFE51, 0x002C},
    {0xFF64, 0xFF64, 0x002C},
    {0x00AD, 0x00AD, 0x002D},
    {0x2010, 0x2015, 0x002D},
    {0x2212, 0x2212, 0x002D},
    {0xFE58, 0xFE58, 0x002D},
    {0xFE63, 0xFE63, 0x002D},
    {0x0589, 0x0589, 0x002E},
    {0x06D4, 0x06D4, 0x002E},
    {0x0964, 0x0965, 0x002E},
    {0x0970, 0x0970, 0x002E},
    {0x09F7, 0x09F7, 0x002E},
    {0x0F08, 0x0F08, 0x002E},
    {0x0F0D, 0x0F0F, 0x002E},
    {0x0F11, 0x0F11, 0x002E},
    {0x104A, 0x104B, 0x002E},
    {0x1362, 0x1362, 0x002E},
    {0x17D4, 0x17D5, 0x002E},
    {0x2024, 0x2024, 0x002E},
    {0x3002, 0x3002, 0x002E},
    {0xFE52, 0xFE52, 0x002E},
    {0xFF61, 0xFF61, 0x002E},
    {0x2215, 0x2215, 0x002F},
    {0x1365, 0x1366, 0x003A},
    {0x17D6, 0x17D6, 0x003A},
    {0xFE55, 0xFE55, 0x003A},
    {0x061B, 0x061B, 0x003B},
    {0x1364, 0x1364, 0x003B},
    {0xFE54, 0xFE54, 0x003B},
    {0x2039, 0x2039, 0x003C},
    {0x3008, 0x3008, 0x003C},
    {0xFE64, 0xFE64, 0x003C},
    {0xFE66, 0xFE66, 0x003D},
    {0x203A, 0x203A, 0x003E},
    {0x3009, 0x3009, 0x003E},
    {0xFE65, 0xFE65, 0x003E},
    {0x061F, 0x061F, 0x003F},
    {0x1367, 0x1367, 0x003F},
    {0x2047, 0x2047, 0x003F},
    {0xFE56, 0xFE56, 0x003F},
    {0xFE6B, 0xFE6B, 0x0040},
    {0xFE5D, 0xFE5D, 0x005B},
    {0x2216, 0x2216, 0x005C},
    {0xFE68, 0xFE68, 0x005C},
    {0xFE5E, 0xFE5E, 0x005D},
    {0xFE5B, 0xFE5B, 0x007B},
    {0xFE5C, 0xFE5C, 0x007D},
    {0xFFE0, 0xFFE0, 0x00A2},
    {0xFFE1, 0xFFE1, 0x00A3},
    {0xFFE5, 0xFFE5, 0x00A5},
    {0xFFE6, 0xFFE6, 0x20A9},
};

// One decoded input character.
struct InputChar {
  char32 cp;
  // These are the input bytes this character consumed. NormalizeTokenText advances its input
  // offset by them, so over the whole text they must sum to text.size().
  int32_t bytes;
};

// Reserving text.size() suffices because each character consumes at least one byte.
std::vector<InputChar> DecodeConsumed(absl::string_view text) {
  std::vector<InputChar> chars;
  chars.reserve(text.size());
  const char* p = text.data();
  int32_t left = static_cast<int32_t>(text.size());
  while (left > 0) {
    char32 cp = 0;
    int32_t n = DecodeRuneN(&cp, p, left);
    // When DecodeRuneN makes no progress (n <= 0), one byte becomes U+FFFD and is consumed. The
    // loop therefore always advances and the byte counts still sum to the input size; three stray
    // bytes give three U+FFFD.
    if (n <= 0) {
      cp = 0xFFFD;
      n = 1;
    }
    chars.push_back({cp, n});
    p += n;
    left -= n;
  }
  return chars;
}

}  // namespace

void FillCharMap(CharMap* char_map) {
  char_map->max_load_factor(1.0);
  char_map->reserve(193);
  // Each of the 17 zeros starts a run of ten consecutive digits, and zero + i maps to '0' + i,
  // giving 170 entries.
  for (char32 zero : kDigitZeros) {
    for (char32 i = 0; i < 10; ++i) (*char_map)[zero + i] = '0' + i;
  }
  // Full-width forms sit 0xFEE0 above ASCII, so 0xFF21 - 0xFEE0 = 0x41 'A'. U+FF3C stays unmapped
  // and U+FF40 maps to the apostrophe rather than a backtick, so this loop adds 93 entries.
  for (char32 cp = 0xFF01; cp <= 0xFF5E; ++cp) {
    if (cp == 0xFF3C) continue;
    (*char_map)[cp] = cp == 0xFF40 ? 0x27 : cp - 0xFEE0;
  }
  // Punctuation is written last, so it would overwrite any earlier entry for the same code point.
  for (const CharRange& range : kPunctuationRanges) {
    for (char32 cp = range.first; cp <= range.last; ++cp) (*char_map)[cp] = range.target;
  }
  // Overlapping entries shrink the size (the ten full-width digits are written twice with equal
  // targets). This check fails if an edited table adds an already-mapped code point or changes the
  // count without kCharMapSize following.
  CHECK_EQ(kCharMapSize, static_cast<int>(char_map->size()));
}

// Besides the listed code points, anything UniLib rejects as interchange-invalid counts as blank,
// such as the control byte 0x01 in the tests.
bool IsBlankLikeCodepoint(char32 cp) {
  return (cp >= 0x2000 && cp <= 0x200B) || IsWhitespaceCodepoint(cp) || cp == 0x200E ||
         cp == 0x200F || cp == 0x205F || cp == 0xFEFF || !UniLib::IsInterchangeValidCodepoint(cp);
}

void NormalizeTokenText(absl::string_view text, const CharMap& char_map, std::string* out,
                        std::vector<int32_t>* position_map) {
  const std::vector<InputChar> chars = DecodeConsumed(text);
  out->clear();
  out->reserve(text.size() + 8);
  position_map->clear();
  position_map->reserve(text.size() + 9);
  // i is the input byte offset of the character being handled. It advances by consumed input
  // bytes, never by output bytes.
  int32_t i = 0;
  // Records that the next output character came from input offset i.
  auto emit = [&](char32 cp) {
    // Four bytes hold the longest UTF-8 sequence. The lead output byte gets i, and each
    // continuation byte gets -1.
    char bytes[4];
    const int32_t n = EncodingUtils::EncodeUTF8Char(cp, bytes);
    position_map->push_back(i);
    position_map->insert(position_map->end(), n - 1, -1);
    out->append(bytes, n);
  };
  for (size_t k = 0; k < chars.size(); ++k) {
    const char32 cp = chars[k].cp;
    // 0x20 and the backtick fall through: the space reaches the blank test and becomes ' ', while
    // the backtick reaches the Armenian check.
    if (cp > 0x20 && cp < 0x7F && cp != '`') {
      // Printable ASCII other than the backtick maps to itself.
      position_map->push_back(i);
      out->push_back(static_cast<char>(cp));
      i += 1;
      continue;
    }
    // This range contains the marks U+FF9E and U+FF9F themselves, so a mark that is not merged is
    // converted on its own in the next iteration.
    if (cp >= 0xFF65 && cp <= 0xFF9F) {
      std::string half_width_text = EncodingUtils::EncodeUTF8(&cp, 1);
      const bool has_mark =
          k + 1 < chars.size() && (chars[k + 1].cp == 0xFF9E || chars[k + 1].cp == 0xFF9F);
      if (has_mark) half_width_text += EncodingUtils::EncodeUTF8(&chars[k + 1].cp, 1);
      // Every code point in U+FF65..U+FF9F takes three UTF-8 bytes, so the text is one character
      // (3 bytes) or a character plus its mark (6 bytes).
      CHECK(half_width_text.size() == 3 || half_width_text.size() == 6);
      std::string full_width;
      HalfwidthKatakanaToFullwidth(half_width_text.data(),
                                   static_cast<int32_t>(half_width_text.size()), &full_width);
      // Only the first full-width code point is emitted. If the conversion yields nothing, the
      // half-width cp is kept.
      char32 first = cp;
      if (!full_width.empty()) EncodingUtils::DecodeUTF8Char(full_width.c_str(), &first);
      emit(first);
      i += chars[k].bytes;
      // A merged pair converts to one 3-byte character, so the mark's bytes are consumed here and
      // k skips it. For example, U+FF76 U+FF9E becomes U+30AC while i goes 0 -> 3 -> 6. Otherwise
      // the mark stays for the next iteration.
      if (has_mark && full_width.size() == 3) {
        i += chars[k + 1].bytes;
        ++k;
      }
      continue;
    }
    // A pair becomes one '.' whose position entry is the offset of the first U+1361. A lone U+1361
    // falls through to the map, which does not hold it.
    if (cp == 0x1361 && k + 1 < chars.size() && chars[k + 1].cp == 0x1361) {
      emit('.');
      i += chars[k].bytes + chars[k + 1].bytes;
      ++k;
      continue;
    }
    // The test looks at the previous input code point, not the previous output. The target is read
    // from U+055D's entry, so both rewrite alike, and at() requires that entry to exist.
    if (cp == 0x60 && k > 0 && chars[k - 1].cp >= 0x0530 && chars[k - 1].cp <= 0x058F) {
      emit(char_map.at(0x055D));
    } else if (IsBlankLikeCodepoint(cp)) {
      emit(' ');
    } else {
      auto it = char_map.find(cp);
      emit(it == char_map.end() ? cp : it->second);
    }
    i += chars[k].bytes;
  }
  // This is the closing entry: i now equals text.size(), which makes out->size() + 1 entries.
  position_map->push_back(i);
  UPP2_VLOG(1) << "Normalized text: " << TextForLog(*out);
}

}  // namespace universal_preprocessor
}  // namespace nlp
