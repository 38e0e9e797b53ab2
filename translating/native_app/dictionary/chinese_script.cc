/*
 * Converts text between Chinese scripts through the four sorted tables of a C2C body, and checks
 * that a body's counts and starts lay those tables end to end. Conversion walks the text one code
 * point at a time and always holds the current character and the next one. It first looks the two
 * up together in the pair table. On a hit it emits both converted halves and moves past both;
 * otherwise it converts the current character alone through the single table. TableOf locates each
 * table and yields an empty one instead of one reaching past the body, and both lookups are binary
 * searches over little-endian entries.
 */
#include "translating/native_app/dictionary/chinese_script.h"

#include "translating/native_app/dictionary/container_format.h"
#include "translating/native_app/dictionary/word_encoding.h"

namespace translating::native_app::mergeddict {

bool CheckC2CSegment(const uint8_t* body, uint32_t size) {
  // The 32-byte header of counts and starts must be followed by at least one byte, so a body of
  // exactly 32 bytes fails.
  if (body == nullptr || size <= 32) return false;
  uint32_t e[4], s[4];
  for (int i = 0; i < 4; ++i) {
    e[i] = ReadU32(body + 4 * i);
    s[i] = ReadU32(body + 16 + 4 * i);
  }
  if (s[0] != 32) return false;
  for (uint32_t count : e) {
    if (count >= size) return false;
  }
  const uint32_t width[4] = {4, 4, 8, 8};
  for (int i = 1; i < 4; ++i) {
    // Each table must start exactly where the previous one ends, with single entries 4 bytes wide
    // and pair entries 8; e.g. with e[0] = 2, table 1 must start at 32 + 4 * 2 = 40.
    const uint32_t start = s[i - 1] + width[i - 1] * e[i - 1];
    if (start >= size || start != s[i]) return false;
  }
  // Computed in 64 bits so a large count cannot wrap. Up to 15 padding bytes may follow the last
  // table but not 16: with end = 60, sizes 60 to 75 pass.
  const uint64_t end = uint64_t{s[3]} + 8ull * e[3];
  return end <= size && size < end + 16;
}

namespace {

// One table of the body; empty when its entries would leave the body.
struct Table {
  const uint8_t* data = nullptr;
  uint32_t entries = 0;
};

Table TableOf(const uint8_t* body, uint32_t size, int which, uint32_t entry_size) {
  Table table;
  if (body == nullptr || size < 32) return table;
  const uint64_t entries = ReadU32(body + 4 * which);
  const uint64_t start = ReadU32(body + 16 + 4 * which);
  // The product is taken in 64 bits so a huge count cannot wrap into range, and start > size is
  // tested first so size - start never underflows.
  if (start > size || entries * entry_size > size - start) return table;
  table.data = body + start;
  table.entries = static_cast<uint32_t>(entries);
  return table;
}

// Value of the pair-table entry for `key`, 0 when absent.
uint32_t LookupPair(const Table& pairs, uint32_t key) {
  uint32_t lo = 0, hi = pairs.entries;
  while (lo < hi) {
    const uint32_t mid = lo + (hi - lo) / 2;
    // Each pair entry is 8 bytes: the key, then the value in the same first << 16 | second form.
    const uint32_t k = ReadU32(pairs.data + 8 * uint64_t{mid});
    if (k == key) return ReadU32(pairs.data + 8 * uint64_t{mid} + 4);
    if (k < key) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  // A stored value of 0 is therefore treated the same as a missing entry.
  return 0;
}

uint32_t ConvertSingle(const Table& singles, uint32_t ch) {
  uint32_t lo = 0, hi = singles.entries;
  while (lo < hi) {
    const uint32_t mid = lo + (hi - lo) / 2;
    const uint32_t from = ReadU16(singles.data + 4 * uint64_t{mid});
    if (from == ch) {
      const uint32_t to = ReadU16(singles.data + 4 * uint64_t{mid} + 2);
      // A target of 0 keeps the character unchanged.
      return to != 0 ? to : ch;
    }
    if (from < ch) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return ch;
}

}  // namespace

std::string ConvertChineseScript(const uint8_t* body, uint32_t size, absl::string_view text,
                                 bool output_tables, bool bridge) {
  std::string out;
  if (text.empty()) return out;
  out.reserve(text.size());
  // These entry sizes, 4 and 8, match the widths CheckC2CSegment requires of the same tables.
  const Table singles = TableOf(body, size, output_tables ? 0 : 1, 4);
  const Table pairs = TableOf(body, size, output_tables ? 2 : 3, 8);
  const char* pos = text.data();
  const char* end = pos + text.size();
  // cur is the character still waiting to be emitted; each pass of the loop decodes the one after
  // it.
  uint32_t cur = DecodeUtf8Char(&pos, end);
  while (pos < end) {
    uint32_t nxt = DecodeUtf8Char(&pos, end);
    bool skipped = false;
    // Only a space with more text after it is bridged; a trailing space stays as nxt and is copied
    // like any other character.
    if (bridge && nxt == ' ' && pos < end) {
      skipped = true;
      nxt = DecodeUtf8Char(&pos, end);
    }
    if (pairs.entries != 0) {
      // The key puts cur in the high 16 bits and nxt in the low 16; e.g. 'a', 'b' gives
      // 0x00610062.
      const uint32_t value = LookupPair(pairs, (cur << 16) | nxt);
      if (value != 0) {
        AppendCodepointUtf8(value >> 16, &out);
        if (skipped) out.push_back(' ');
        AppendCodepointUtf8(value & 0xFFFF, &out);
        // Both halves are consumed; if the text ends here nothing is left, otherwise the following
        // character becomes cur.
        if (pos >= end) return out;
        cur = DecodeUtf8Char(&pos, end);
        continue;
      }
    }
    AppendCodepointUtf8(ConvertSingle(singles, cur), &out);
    // A bridged space stays between cur and nxt, and nxt is then tried as the first half of a new
    // pair.
    if (skipped) out.push_back(' ');
    cur = nxt;
  }
  // The last character has no successor to pair with, so it only goes through the single table.
  AppendCodepointUtf8(ConvertSingle(singles, cur), &out);
  return out;
}

}  // namespace translating::native_app::mergeddict
