// Bit-level coding, least significant bit first: fixed-width fields, unary
// codes (n >= 1: n - 1 one bits and a zero bit) and Elias gamma codes
// (n >= 1: unary(b + 1) for b = floor(log2 n), then the b low bits of n).
//
// BitEncoder writes into a CoderBuffer through a 64-bit accumulator, stored
// little-endian 8 bytes at a time; it checks the room before every store
// (running out is a fatal check: callers size their buffers). BitDecoder
// reads a byte range and reports running out of input by returning false.
// The gamma codes of 1..255 are tabulated and self-checked at load.
#ifndef UTIL_CODING_BITCODING_H_
#define UTIL_CODING_BITCODING_H_

#include <cstddef>
#include <cstdint>

#include "util/coding/coder.h"

namespace bitcoding {

// 2^k - 1 for k = 0..64.
inline uint64_t Mask(int k) { return k >= 64 ? ~uint64_t{0} : (uint64_t{1} << k) - 1; }

// Entry n (1..255): code bits | (code length << 24).
extern uint32_t gamma_table[256];

}  // namespace bitcoding

class BitEncoder {
 public:
  explicit BitEncoder(CoderBuffer* buffer) : buffer_(buffer) {}

  // Appends the count (0..64) low bits of value.
  void PutBits(uint64_t value, int count);
  void PutUnary(uint32_t n);
  // Computed gamma code of n >= 1.
  void PutGamma(uint32_t n);
  // Gamma code of n >= 1 from the table (computed above 255); same bits.
  void PutGammaUsingTable(uint32_t n);

  int64_t BitsWritten() const { return 8 * static_cast<int64_t>(buffer_->length()) + bits_; }

  // Pads the held bits to whole bytes with copies of pad_bit and stores them.
  void FlushBits(int pad_bit);

 private:
  void Store64(uint64_t word);

  CoderBuffer* buffer_;
  uint64_t acc_ = 0;
  int bits_ = 0;  // 0..63
};

class BitDecoder {
 public:
  BitDecoder(const char* data, size_t n) : start_(data), cur_(data), end_(data + n) {}

  bool GetUnary(uint32_t* result);
  // False when the code is cut off or its value does not fit in 32 bits.
  bool GetGamma(uint32_t* result);
  // Reads a count-bit field (0..64).
  bool GetBits(int count, uint64_t* result);

 private:
  void Refill();

  const char* start_;
  const char* cur_;
  const char* end_;
  uint64_t acc_ = 0;
  int bits_ = 0;  // unread bits in acc_
};

#endif  // UTIL_CODING_BITCODING_H_
