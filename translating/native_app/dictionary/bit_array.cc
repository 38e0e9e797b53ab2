/*
 * Reads fixed-width fields out of the bit-packed arrays in dictionary segments. The constructor
 * clamps the stored bit count to the whole words present, AtSegmentOffset finds an array inside a
 * segment, Read takes a field that may span two words, and UnpackFieldWidths splits a word of six
 * 5-bit widths.
 */
#include "translating/native_app/dictionary/bit_array.h"

#include <algorithm>

#include "translating/native_app/dictionary/segment_fields.h"

namespace translating::native_app::mergeddict {

BitArray::BitArray(const uint8_t* words, uint64_t available_bytes, uint32_t nbits)
    : words_(words) {
  // Only whole words count; e.g. 10 bytes give 2 words, or 64 bits, and the last 2 bytes are
  // ignored.
  const uint64_t present = available_bytes / 4 * 32;
  nbits_ = static_cast<uint32_t>(std::min<uint64_t>(nbits, present));
  complete_ = nbits <= present;
}

BitArray BitArray::AtSegmentOffset(const SegmentEntry& seg, uint64_t offset) {
  // The 4-byte count must lie inside the segment. The words follow it and may use the rest of the
  // segment.
  if (!SegmentHas(seg, offset, 4)) return BitArray(nullptr, 0, 0);
  return BitArray(seg.segment + offset + 4, seg.length - offset - 4,
                  ReadU32(seg.segment + offset));
}

uint32_t BitArray::Read(uint64_t position, uint32_t width) const {
  // Checking position > nbits_ first keeps nbits_ - position from wrapping around, so a field that
  // ends past the clamped length reads as 0.
  if (width == 0 || width > 32 || position > nbits_ || width > nbits_ - position) return 0;
  const uint64_t word = position / 32;
  const uint32_t shift = position % 32;
  uint64_t value = ReadU32(words_ + 4 * word) >> shift;
  // A field that crosses a word boundary takes its high bits from the next word; e.g. position 30
  // width 8 takes 2 bits from word 0 and 6 from word 1. That word is present because the field
  // ends within nbits_.
  if (shift + width > 32) value |= static_cast<uint64_t>(ReadU32(words_ + 4 * (word + 1))) << (32 - shift);
  // The mask is built in 64 bits so a width of 32 does not shift a 32-bit one by 32.
  return static_cast<uint32_t>(value & ((uint64_t{1} << width) - 1));
}

std::array<int, 6> UnpackFieldWidths(uint32_t word) {
  std::array<int, 6> widths;
  // Width i sits at bits 5i to 5i+4, so the top two bits of the word are unused.
  for (int i = 0; i < 6; ++i) widths[i] = (word >> (5 * i)) & 31;
  return widths;
}

}  // namespace translating::native_app::mergeddict
