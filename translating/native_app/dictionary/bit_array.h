// Bit-packed arrays of dictionary segments and their field widths.
//
// A bit array is a u32 `nbits` followed by u32 words; bit i is bit (i mod 32)
// of word i / 32, least significant first, and a field may straddle two
// words. A BitArray views one in place. Its usable length is `nbits` clamped
// to the words actually present, so a hostile `nbits` never makes a read
// leave the segment: fields beyond it read as 0.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_BIT_ARRAY_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_BIT_ARRAY_H_

#include <array>
#include <cstdint>

#include "translating/native_app/dictionary/container_format.h"

namespace translating::native_app::mergeddict {

class BitArray {
 public:
  BitArray() = default;
  // `words` holds `available_bytes` bytes of words; `nbits` is the stored count.
  BitArray(const uint8_t* words, uint64_t available_bytes, uint32_t nbits);

  // The array whose `nbits` word is at `offset` of the segment; empty when
  // that word is outside it.
  static BitArray AtSegmentOffset(const SegmentEntry& seg, uint64_t offset);

  // Usable bits: the stored count, at most the bits present.
  uint32_t nbits() const { return nbits_; }
  // The stored count fits in the bytes present.
  bool complete() const { return complete_; }

  // `width` bits at `position`; 0 when width is 0 or above 32, or when the
  // field ends past nbits().
  uint32_t Read(uint64_t position, uint32_t width) const;

 private:
  const uint8_t* words_ = nullptr;
  uint32_t nbits_ = 0;
  bool complete_ = true;
};

inline uint32_t ReadBitField(const BitArray& bits, uint64_t position, uint32_t width) {
  return bits.Read(position, width);
}

// As ReadBitField; *position always advances by width.
inline uint32_t ReadBitFieldAdvance(const BitArray& bits, uint64_t* position, uint32_t width) {
  const uint32_t value = bits.Read(*position, width);
  *position += width;
  return value;
}

// The six 5-bit widths of a field-width word, lowest bits first.
std::array<int, 6> UnpackFieldWidths(uint32_t word);

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_BIT_ARRAY_H_
