// Bounds-checked reads of fixed fields of one segment.
//
// A SegmentEntry (container_format.h) points at a segment's first byte and
// holds its length. These helpers read the common numbering fields and the
// parameter words behind them; a field that does not lie wholly inside the
// segment reads as 0, so callers never look past `length`.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_SEGMENT_FIELDS_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_SEGMENT_FIELDS_H_

#include <cstdint>

#include "translating/native_app/dictionary/container_format.h"

namespace translating::native_app::mergeddict {

// True when the `size` bytes at `offset` lie inside the segment.
inline bool SegmentHas(const SegmentEntry& seg, uint64_t offset, uint64_t size) {
  return seg.segment != nullptr && offset <= seg.length && size <= seg.length - offset;
}

// The u32 at `offset`, 0 when it is not inside the segment.
inline uint32_t SegmentU32(const SegmentEntry& seg, uint64_t offset) {
  return SegmentHas(seg, offset, 4) ? ReadU32(seg.segment + offset) : 0;
}

inline uint32_t SegmentTypeOf(const SegmentEntry& seg) {
  return SegmentHas(seg, 0, 2) ? ReadU16(seg.segment) : 0;
}
inline uint32_t SegmentFirstNum(const SegmentEntry& seg) {
  return SegmentU32(seg, kFirstNumOffset);
}
inline uint32_t SegmentNextNum(const SegmentEntry& seg) { return SegmentU32(seg, kNextNumOffset); }

// Parameter words of list and table segments.
inline constexpr uint64_t kParam32Offset = 32;  // block index offset
inline constexpr uint64_t kParam36Offset = 36;  // character area / bit array offset
inline constexpr uint64_t kParam40Offset = 40;  // field widths / transliteration table
inline constexpr uint64_t kScoreTableOffset = 48;
inline constexpr uint64_t kScoreTableSize = 32;

// Types by role (either side).
inline uint32_t TypePair(uint32_t type) { return type & ~1u; }
inline bool IsWordListType(uint32_t type) {
  return TypePair(type) == kSharedWordsLangA || TypePair(type) == kSourceOnlyWordsLangA ||
         TypePair(type) == kTargetOnlyWordsLangA;
}
inline bool IsPhraseListType(uint32_t type) { return TypePair(type) == kPhrasesLangA; }
inline bool IsNgramListType(uint32_t type) { return TypePair(type) == kNgramsLangA; }

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_SEGMENT_FIELDS_H_
