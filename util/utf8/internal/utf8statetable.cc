#include "util/utf8/internal/utf8statetable.h"

#include <cstring>

#include "absl/base/attributes.h"
#include "base/logging.h"
#include "i18n/icu/offsetmap.h"
#include "util/utf8/proptables/utf8_tables.h"

namespace {

inline uint32_t LoadLittleEndian32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

inline bool IsTrailByte(uint8_t c) { return (c & 0xC0) == 0x80; }

// Walks back from p (exclusive of nothing: p is first moved back once) over
// continuation bytes to the lead byte of a partial character, never below
// start; returns the lead's position.
inline const uint8_t* BackToLead(const uint8_t* start, const uint8_t* p) {
  do {
    --p;
  } while (p > start && IsTrailByte(*p));
  return p;
}

// The 8-byte fast test: skips bytes that the table accepts in bulk. Kept
// inline: spans of a word or a gap pay a call per scan otherwise.
ABSL_ATTRIBUTE_ALWAYS_INLINE inline const uint8_t* FastSkip(const UTF8StateTable* st, const uint8_t* src,
                        const uint8_t* limit) {
  const uint32_t low = st->fast_low;
  const uint32_t high = st->fast_high;
  const uint8_t* flags = st->fast_flags;
  while (limit - src >= 8) {
    const uint32_t w0 = LoadLittleEndian32(src);
    const uint32_t w1 = LoadLittleEndian32(src + 4);
    if ((((w1 - low) | (w0 + high) | (w1 + high) | (w0 - low)) & 0x80808080u) == 0) {
      src += 8;
      continue;
    }
    if ((flags[src[0]] | flags[src[1]] | flags[src[2]] | flags[src[3]]) != 0) break;
    if ((flags[src[4]] | flags[src[5]] | flags[src[6]] | flags[src[7]]) == 0) {
      src += 8;
      continue;
    }
    src += 4;
    break;
  }
  return src;
}

}  // namespace

namespace {

// The scanner's loop. With short rows (row_shift 6) a non-initial row holds
// only the entries of continuation bytes, so any other byte read there is a
// malformed sequence. With 256-entry rows, when the scan returns to the
// initial state after a multi-byte character and the next byte may start a
// fast run, the fast test is tried again: the scan from the initial state at
// a position equals a fresh scan of the rest, which begins with that test.
template <bool kShortRows>
int ScanLoop(const UTF8StateTable* st, const uint8_t* const isrc,
             const uint8_t* const limit, const uint8_t** stop) {
  const uint8_t* const tbl0 = st->entries + st->initial_state;
  const uint32_t shift = kShortRows ? 6 : 8;
  const uint32_t initial_span = st->initial_span;
  const uint8_t* const flags = st->fast_flags;
  const uint8_t* src = FastSkip(st, isrc, limit);
  const uint8_t* tbl = tbl0;
  for (;;) {
    if (src >= limit) {
      if (static_cast<uint32_t>(tbl - tbl0) < initial_span) {
        *stop = src;
        return kExitDone;
      }
      *stop = BackToLead(isrc, src);
      return kExitBadSequence;
    }
    const uint8_t c = *src++;
    // (A short non-initial row is not read for such a byte: its entry
    // there would lie in the rows after it, or past the table's end.)
    const int e = (kShortRows && !IsTrailByte(c) &&
                   static_cast<uint32_t>(tbl - tbl0) >= initial_span)
                      ? static_cast<int>(kExitBadSequence)
                      : tbl[c];
    if (e >= kExitBadSequence) {
      // The exit byte is not consumed, nor the partial character before it.
      const bool initial = static_cast<uint32_t>(tbl - tbl0) < initial_span;
      src = initial ? src - 1 : BackToLead(isrc, src - 1);
      if (e != kExitDoAgain) {
        *stop = src;
        return e;
      }
      src = FastSkip(st, src, limit);
      tbl = tbl0;
      continue;
    }
    // Back in the initial state after a multi-byte character: try the fast
    // test again when the next byte may start a fast run. (Only the long
    // scans of the validity tables gain from it; the letter and white-space
    // spans cover a word or a gap and would only pay the extra test.)
    if (!kShortRows && e == 0 && tbl != tbl0 && src < limit && flags[*src] == 0) {
      src = FastSkip(st, src, limit);
    }
    tbl = tbl0 + (static_cast<uint32_t>(e) << shift);
  }
}

}  // namespace

int GenericScan(const UTF8StateTable* st, const char* text, int32_t length,
                int32_t* bytes_consumed) {
  *bytes_consumed = 0;
  if (length <= 0) return kExitDone;
  const uint8_t* const isrc = reinterpret_cast<const uint8_t*>(text);
  const uint8_t* stop = isrc;
  // Every table has rows of 256 entries (row_shift 8) or of 64 (row_shift 6).
  const int e = st->row_shift == 8 ? ScanLoop<false>(st, isrc, isrc + length, &stop)
                                  : ScanLoop<true>(st, isrc, isrc + length, &stop);
  *bytes_consumed = static_cast<int32_t>(stop - isrc);
  return e;
}

int GenericReplace(const UTF8StateTable* st, const char* src_text, int32_t src_length,
                   char* dst_text, int32_t dst_length, bool plain_text,
                   int32_t* bytes_consumed, int32_t* bytes_filled,
                   int32_t* chars_changed, OffsetMap* offset_map) {
  *bytes_consumed = 0;
  *bytes_filled = 0;
  *chars_changed = 0;
  if (dst_length < src_length) return kExitNoRoom;
  if (src_length <= 0) return kExitDone;

  const uint8_t* const isrc = reinterpret_cast<const uint8_t*>(src_text);
  const uint8_t* const srclimit = isrc + src_length;
  uint8_t* const idst = reinterpret_cast<uint8_t*>(dst_text);
  uint8_t* const dstlimit = idst + dst_length;
  const uint8_t* const tbl0 = st->entries + st->initial_state;
  const uint32_t shift = st->row_shift;
  const int32_t R = 1 << shift;
  const uint32_t initial_span = st->initial_span;
  const bool short_rows = shift < 8;

  const uint8_t* src = isrc;
  uint8_t* dst = idst;
  const uint8_t* sync = isrc;  // the offset map is complete up to here
  int32_t changed = 0;
  int e = kExitDone;
  const uint8_t* tbl = tbl0;

  for (;;) {
    bool exited = false;
    uint8_t c = 0;
    bool initial = true;
    // Every copied byte leaves at least as much output room as input left:
    // dst_length >= src_length at the start and each growth is checked.
    while (src < srclimit) {
      c = *src++;
      *dst++ = c;
      e = (short_rows && !IsTrailByte(c) &&
           static_cast<uint32_t>(tbl - tbl0) >= initial_span)
              ? static_cast<int>(kExitBadSequence)
              : tbl[c];
      if (e >= kExitBadSequence) {
        // The row the exit came from decides what is taken back.
        initial = static_cast<uint32_t>(tbl - tbl0) < initial_span;
        exited = true;
        break;
      }
      tbl = tbl0 + (static_cast<uint32_t>(e) << shift);
    }
    if (!exited) {
      if (static_cast<uint32_t>(tbl - tbl0) < initial_span) {
        e = kExitDone;
      } else {
        const uint8_t* lead = BackToLead(isrc, src);
        dst -= src - lead;
        src = lead;
        e = kExitBadSequence;
      }
      break;
    }

    const uint8_t* p = tbl + c;  // the exit entry
    bool stop = false;
    switch (e) {
      case kExitReplaceLast1:
        dst[-1] = p[R];
        break;
      case kExitReplaceLast2:
        dst[-2] = p[2 * R];
        dst[-1] = p[R];
        break;
      case kExitReplaceLast3:
        dst[-3] = p[3 * R];
        dst[-2] = p[2 * R];
        dst[-1] = p[R];
        break;
      case kExitShrink2To1:
        dst[-2] = p[R];
        dst -= 1;
        if (offset_map != nullptr) {
          offset_map->Copy(static_cast<int32_t>(src - 1 - sync));
          offset_map->Delete(1);
          sync = src;
        }
        break;
      case kExitShrink3To1:
        dst[-3] = p[R];
        dst -= 2;
        if (offset_map != nullptr) {
          offset_map->Copy(static_cast<int32_t>(src - 2 - sync));
          offset_map->Delete(2);
          sync = src;
        }
        break;
      case kExitShrink3To2:
        dst[-3] = p[2 * R];
        dst[-2] = p[R];
        dst -= 1;
        if (offset_map != nullptr) {
          offset_map->Copy(static_cast<int32_t>(src - 1 - sync));
          offset_map->Delete(1);
          sync = src;
        }
        break;
      case kExitReplaceLast1Initial:
        dst[-1] = p[256];
        break;
      case kExitRemap:
      case kExitRemapWide:
      case kExitRemapKana: {
        const bool wide_rows = shift == 6 && initial;
        uint32_t index = wide_rows ? p[256] : p[R];
        if (e == kExitRemapWide) index |= static_cast<uint32_t>(wide_rows ? p[512] : p[2 * R]) << 8;
        const uint8_t* entry = st->remap_entries + 4 * index;
        if (!plain_text && (entry[1] & 0x80) != 0) entry += 4;
        const int32_t take_back = entry[0] & 0x7F;
        const int32_t add = entry[1] & 0x7F;
        const uint8_t* repl = st->remap_bytes + (entry[2] | (entry[3] << 8));
        CHECK(dst - idst >= take_back) << "Remap takes back more than was written.";
        if ((dstlimit - (dst - take_back + add)) < (srclimit - src)) {
          // Not enough room: the character stays unconsumed.
          const uint8_t* lead = initial ? src - 1 : BackToLead(isrc, src - 1);
          dst -= src - lead;
          src = lead;
          e = kExitNoRoom;
          stop = true;
          break;
        }
        dst -= take_back;
        memcpy(dst, repl, add);
        dst += add;
        if (offset_map != nullptr && add != take_back) {
          if (add > take_back) {
            offset_map->Copy(static_cast<int32_t>(src - sync));
            offset_map->Insert(add - take_back);
          } else {
            offset_map->Copy(static_cast<int32_t>(src - sync) - take_back + add);
            offset_map->Delete(take_back - add);
          }
          sync = src;
        }
        ++changed;
        tbl = (entry[0] & 0x80) != 0 ? tbl0 + (static_cast<uint32_t>(repl[add]) << shift)
                                      : tbl0;
        if (e == kExitRemapKana && srclimit - src >= 3 && src[0] == 0xEF &&
            src[1] == 0xBE && (src[2] == 0x9E || src[2] == 0x9F)) {
          const uint8_t last = src[-1];
          bool combine = false;
          if (src[2] == 0x9F) {
            if (last >= 0x8A && last <= 0x8E) {
              dst[-1] += 2;
              combine = true;
            }
          } else {
            if (last == 0x80) {
              dst[-2] = 0x83;
              dst[-1] = 0x80;
            } else if (last == 0xB3) {
              dst[-2] = 0x83;
              dst[-1] = 0xB4;
            } else {
              dst[-1] += 1;
            }
            combine = true;
          }
          if (combine) {
            if (offset_map != nullptr) {
              offset_map->Copy(static_cast<int32_t>(src - sync));
              offset_map->Delete(3);
            }
            src += 3;
            sync = src;
          }
        }
        continue;  // state already set
      }
      default: {
        // kExitBadSequence, kExitRefused, kExitDoAgain and anything else:
        // take back the exit byte and the partial character before it.
        const uint8_t* lead = initial ? src - 1 : BackToLead(isrc, src - 1);
        dst -= src - lead;
        src = lead;
        stop = true;
        break;
      }
    }
    if (stop) break;
    ++changed;
    tbl = tbl0;
  }

  if (offset_map != nullptr && src > sync) {
    offset_map->Copy(static_cast<int32_t>(src - sync));
  }
  *bytes_consumed = static_cast<int32_t>(src - isrc);
  *bytes_filled = static_cast<int32_t>(dst - idst);
  *chars_changed = changed;
  CHECK((e != kExitDoAgain) || (*bytes_consumed > 0))
      << "Internal error: GenericReplace source pointer did not advance.";
  return e;
}

int AsciiLowercaseSpan(const char* src_text, int32_t src_length, char* dst_text,
                       int32_t dst_length, int32_t* bytes_consumed,
                       int32_t* bytes_filled, int32_t* chars_changed) {
  *bytes_consumed = 0;
  *bytes_filled = 0;
  *chars_changed = 0;
  if (dst_length < src_length) return kExitNoRoom;
  const uint8_t* src = reinterpret_cast<const uint8_t*>(src_text);
  const uint8_t* const isrc = src;
  const uint8_t* const limit = src + (src_length > 0 ? src_length : 0);
  uint8_t* dst = reinterpret_cast<uint8_t*>(dst_text);
  const uint8_t* const lower = kAsciiLowercaseBytes;
  const uint8_t* const counts = kAsciiLowercaseBytes + 128;
  int32_t changed = 0;
  bool stopped = false;
  while (src < limit && (reinterpret_cast<uintptr_t>(dst) & 3) != 0) {
    const uint8_t c = *src;
    if (c >= 0x80) {
      stopped = true;
      break;
    }
    *dst++ = lower[c];
    changed += counts[c];
    ++src;
  }
  if (!stopped) {
    while (limit - src >= 4) {
      uint32_t w;
      memcpy(&w, src, 4);
      if ((w & 0x80808080u) != 0) break;
      if ((w & 0x20202020u) == 0x20202020u) {
        memcpy(dst, src, 4);
      } else {
        for (int i = 0; i < 4; ++i) {
          dst[i] = lower[src[i]];
          changed += counts[src[i]];
        }
      }
      src += 4;
      dst += 4;
    }
    while (src < limit) {
      const uint8_t c = *src;
      if (c >= 0x80) break;
      if ((c & 0x20) != 0) {
        *dst = c;
      } else {
        *dst = lower[c];
        changed += counts[c];
      }
      ++src;
      ++dst;
    }
  }
  *bytes_consumed = *bytes_filled = static_cast<int32_t>(src - isrc);
  *chars_changed = changed;
  return (limit - src < 4) ? kExitDone : kExitDoAgain;
}

int LowercaseReplace(const char* src, int32_t src_length, char* dst,
                     int32_t dst_length, int32_t* bytes_consumed,
                     int32_t* bytes_filled, int32_t* chars_changed, bool plain_lower,
                     bool widen_kana, OffsetMap* offset_map) {
  const UTF8StateTable* table = plain_lower  ? &kUTF8LowercaseTable
                                : widen_kana ? &kUTF8LowercaseFoldKanaTable
                                             : &kUTF8LowercaseFoldTable;
  int32_t consumed = 0, filled = 0, changed = 0;
  int result = kExitDone;
  do {
    if (consumed >= src_length) break;
    int32_t c, f, n;
    if (static_cast<uint8_t>(src[consumed]) < 0x80) {
      result = AsciiLowercaseSpan(src + consumed, src_length - consumed, dst + filled,
                                  dst_length - filled, &c, &f, &n);
      if (offset_map != nullptr) offset_map->Copy(c);
      consumed += c;
      filled += f;
      changed += n;
      if (consumed >= src_length) break;
    }
    result = GenericReplace(table, src + consumed, src_length - consumed, dst + filled,
                            dst_length - filled, false, &c, &f, &n, offset_map);
    consumed += c;
    filled += f;
    changed += n;
  } while (result == kExitDoAgain);
  *bytes_consumed = consumed;
  *bytes_filled = filled;
  *chars_changed = changed;
  return result;
}

int UppercaseReplace(const char* src, int32_t src_length, char* dst,
                     int32_t dst_length, int32_t* bytes_consumed,
                     int32_t* bytes_filled, int32_t* chars_changed) {
  return GenericReplace(&kUTF8UppercaseTable, src, src_length, dst, dst_length, false,
                        bytes_consumed, bytes_filled, chars_changed, nullptr);
}
