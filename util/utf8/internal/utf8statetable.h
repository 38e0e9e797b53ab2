// Byte-driven UTF-8 state tables: scanning (how much of a text a table
// accepts) and replacing (rewriting a text one character at a time, with an
// optional record of the edits in an OffsetMap).
//
// A table's entry for byte b in the row at byte offset T is entries[T + b]:
// 0..239 names the next state (row at initial_state + (s << row_shift)),
// 240..253 is an exit. With row_shift 6 a non-initial row holds only the
// entries of the continuation bytes 80..BF (at T + 128 .. T + 191); any other
// byte there is a malformed sequence. Neither operation reads or writes
// outside the ranges it is given; malformed input ends a scan or a
// replacement at the start of the offending character with everything
// before it consumed (and, for the replacer, written).
#ifndef UTIL_UTF8_INTERNAL_UTF8STATETABLE_H_
#define UTIL_UTF8_INTERNAL_UTF8STATETABLE_H_

#include <cstdint>

class OffsetMap;

// Descriptor of a compiled table (all tables are static read-only data).
struct UTF8StateTable {
  uint32_t initial_state;  // byte offset of the initial row in entries
  uint32_t initial_span;   // bytes of the block of between-character rows
  uint32_t table_bytes;    // size of entries
  uint32_t max_growth;     // largest growth of one replacement (informative)
  uint32_t row_shift;      // 8 (256-entry rows) or 6 (64-entry rows)
  uint32_t entry_bytes;    // 1
  uint32_t fast_low;       // four copies of the byte bias of the fast test
  uint32_t fast_high;
  const uint8_t* entries;
  const uint8_t* remap_entries;  // replacing tables only
  const uint8_t* remap_bytes;    // replacing tables only
  const uint8_t* fast_flags;     // 256 bytes, nonzero where a byte ends the fast path
};

enum UTF8StateTableExit {
  kExitNoRoom = 239,
  kExitBadSequence = 240,
  kExitDone = 241,
  kExitRefused = 242,
  kExitReplaceLast1 = 243,
  kExitReplaceLast2 = 244,
  kExitReplaceLast3 = 245,
  kExitShrink2To1 = 246,
  kExitShrink3To1 = 247,
  kExitShrink3To2 = 248,
  kExitRemap = 249,
  kExitRemapWide = 250,
  kExitReplaceLast1Initial = 251,
  kExitRemapKana = 252,
  kExitDoAgain = 253,
};

// Scans text with a scanner table; *bytes_consumed is where the scan
// stopped. Returns kExitDone when all of the text was accepted.
int GenericScan(const UTF8StateTable* table, const char* text, int32_t length,
                int32_t* bytes_consumed);

// Rewrites src into dst through a replacing table. Returns kExitNoRoom at
// once when dst_length < src_length, and with the character not consumed
// when a replacement would leave less output room than input left.
int GenericReplace(const UTF8StateTable* table, const char* src, int32_t src_length,
                   char* dst, int32_t dst_length, bool plain_text,
                   int32_t* bytes_consumed, int32_t* bytes_filled,
                   int32_t* chars_changed, OffsetMap* offset_map);

// Lowercases plain ASCII through a byte table; stops at the first byte of
// 0x80 or above. Returns kExitDone when fewer than 4 bytes remain, else
// kExitDoAgain (kExitNoRoom when dst_length < src_length).
int AsciiLowercaseSpan(const char* src, int32_t src_length, char* dst,
                       int32_t dst_length, int32_t* bytes_consumed,
                       int32_t* bytes_filled, int32_t* chars_changed);

// Lowercases src: plain_lower picks the plain table, else widen_kana the
// table with width folding and kana widening, else width folding only.
int LowercaseReplace(const char* src, int32_t src_length, char* dst,
                     int32_t dst_length, int32_t* bytes_consumed,
                     int32_t* bytes_filled, int32_t* chars_changed, bool plain_lower,
                     bool widen_kana, OffsetMap* offset_map);

// Uppercases src with the simple uppercase mapping.
int UppercaseReplace(const char* src, int32_t src_length, char* dst,
                     int32_t dst_length, int32_t* bytes_consumed,
                     int32_t* bytes_filled, int32_t* chars_changed);

#endif  // UTIL_UTF8_INTERNAL_UTF8STATETABLE_H_
