/*
 * Implements the coder declared in bitcoding.h and fills the gamma table during static
 * initialization. The encoder adds bits at position bits_ of a 64-bit accumulator and stores the
 * word as soon as 64 bits are held, carrying the overflowing high bits into the next word.
 * FlushBits writes the last partial word byte by byte in the same little-endian order. The decoder
 * loads up to 8 bytes at a time and uses up the accumulator from its low end.
 */
#include "util/coding/bitcoding.h"

#include <cstring>

#include "base/abseil_internal.h"
#include "base/logging.h"

namespace bitcoding {
uint32_t gamma_table[256];
}  // namespace bitcoding

using bitcoding::Mask;

void BitEncoder::Store64(uint64_t word) {
  CHECK_GE(buffer_->avail(), 8u);
  base::abseil::StoreLittleEndian64(buffer_->pos(), word);
  buffer_->Skip(8);
}

void BitEncoder::PutBits(uint64_t value, int count) {
  value &= Mask(count);
  int total = bits_ + count;
  acc_ |= value << bits_;
  if (total >= 64) {
    Store64(acc_);
    // The top bits_ bits of value did not fit in the stored word. When bits_ is 0, all of value
    // went out, and a shift by 64 would be undefined. Example: bits_ 60 and count 8 store the low
    // 4 bits and keep value >> 4, with bits_ 4.
    acc_ = bits_ == 0 ? 0 : value >> (64 - bits_);
    total -= 64;
  }
  bits_ = total;
}

void BitEncoder::PutUnary(uint32_t n) {
  CHECK_GE(n, 1u);
  uint32_t ones = n - 1;
  // PutBits takes at most 64 bits and the last call also needs room for the zero bit, so the ones
  // go out in chunks of 63. For n = 70 this writes 63 ones, then 6 ones and the zero.
  while (ones >= 63) {
    PutBits(~uint64_t{0}, 63);
    ones -= 63;
  }
  PutBits(Mask(ones), ones + 1);  // the ones and the closing zero bit
}

void BitEncoder::PutGamma(uint32_t n) {
  CHECK_GE(n, 1u);
  // b is the index of the highest set bit. For n = 5, b = 2, giving unary 110 and then the field 1
  // in two bits: 11010 in write order.
  const int b = 31 - __builtin_clz(n);
  PutUnary(b + 1);
  PutBits(n - (uint32_t{1} << b), b);
}

void BitEncoder::PutGammaUsingTable(uint32_t n) {
  if (n <= 255) {
    CHECK_GE(n, 1u);
    const uint32_t entry = bitcoding::gamma_table[n];
    PutBits(entry & 0xffffff, entry >> 24);
  } else {
    PutGamma(n);
  }
}

void BitEncoder::FlushBits(int pad_bit) {
  // These are the bits needed to reach a byte boundary, e.g. 5 when 3 bits are held.
  const int pad = (8 - bits_ % 8) % 8;
  PutBits(pad_bit ? Mask(pad) : 0, pad);
  const int bytes = bits_ / 8;
  CHECK_GE(buffer_->avail(), static_cast<size_t>(bytes));
  for (int i = 0; i < bytes; ++i) {
    buffer_->PutByte(static_cast<unsigned char>(acc_ & 0xff));
    acc_ >>= 8;
  }
  acc_ = 0;
  bits_ = 0;
}

void BitDecoder::Refill() {
  const size_t remaining = static_cast<size_t>(end_ - cur_);
  if (remaining >= 8) {
    acc_ = base::abseil::LoadLittleEndian64(cur_);
    cur_ += 8;
    bits_ = 64;
    return;
  }
  acc_ = 0;
  for (size_t i = 0; i < remaining; ++i) {
    acc_ |= uint64_t{static_cast<unsigned char>(cur_[i])} << (8 * i);
  }
  cur_ += remaining;
  bits_ = static_cast<int>(8 * remaining);
}

bool BitDecoder::GetUnary(uint32_t* result) {
  uint64_t count = 0;
  for (;;) {
    if (bits_ == 0) Refill();
    if (bits_ == 0) return false;
    // Bits above bits_ are zero, so a run of ones that reaches past the valid bits shows up as
    // ones >= bits_. That run is counted and the next word is read.
    const int ones = acc_ == ~uint64_t{0} ? 64 : __builtin_ctzll(~acc_);
    if (ones < bits_) {
      count += ones;
      acc_ = ones + 1 >= 64 ? 0 : acc_ >> (ones + 1);
      bits_ -= ones + 1;
      if (count + 1 > UINT32_MAX) return false;
      *result = static_cast<uint32_t>(count + 1);
      return true;
    }
    count += bits_;
    acc_ = 0;
    bits_ = 0;
  }
}

bool BitDecoder::GetBits(int count, uint64_t* result) {
  uint64_t value = 0;
  int got = 0;
  while (got < count) {
    if (bits_ == 0) Refill();
    if (bits_ == 0) return false;
    const int take = count - got < bits_ ? count - got : bits_;
    value |= (acc_ & Mask(take)) << got;
    acc_ = take >= 64 ? 0 : acc_ >> take;
    bits_ -= take;
    got += take;
  }
  *result = value;
  return true;
}

bool BitDecoder::GetGamma(uint32_t* result) {
  uint32_t u;
  if (!GetUnary(&u)) return false;
  const uint32_t b = u - 1;
  if (b > 31) return false;
  uint64_t field;
  if (!GetBits(static_cast<int>(b), &field)) return false;
  *result = static_cast<uint32_t>(field + (uint64_t{1} << b));
  return true;
}

namespace {

// Builds the gamma table and checks it against the decoder at load.
bool BuildAndCheckGammaTable() {
  for (uint32_t n = 1; n <= 255; ++n) {
    char scratch[8] = {0};
    CoderBuffer buffer(scratch, sizeof(scratch));
    BitEncoder encoder(&buffer);
    encoder.PutGamma(n);
    const int length = static_cast<int>(encoder.BitsWritten());
    encoder.FlushBits(0);
    const uint32_t value =
        static_cast<uint32_t>(base::abseil::LoadLittleEndian32(scratch) & Mask(length));
    CHECK((value & 0xffffff) == value);
    bitcoding::gamma_table[n] = value | (static_cast<uint32_t>(length) << 24);
  }
  char bytes[2048] = {0};
  CoderBuffer buffer(bytes, sizeof(bytes));
  BitEncoder encoder(&buffer);
  for (uint32_t n = 1; n <= 255; ++n) encoder.PutGammaUsingTable(n);
  encoder.FlushBits(0);
  BitDecoder bd(bytes, buffer.length());
  for (uint32_t i = 1; i <= 255; ++i) {
    uint32_t v = 0;
    CHECK(bd.GetGamma(&v));
    CHECK_EQ(v, i);
  }
  return true;
}

const bool gamma_table_checked = BuildAndCheckGammaTable();

}  // namespace
