/*
 * Maps floats in [0, max] to codes 0..2^nbits-1 and back. Init fixes the code range and the bin
 * width max / max_encoded_; Encode clamps and rounds to the nearest bin, and Decode multiplies
 * back.
 */
#include "nlp/common/internal/quantizer.h"

#include <cmath>

#include "base/logging.h"

void EqualSizeBinQuantizer::Init(float max, int nbits) {
  CHECK(max >= 0.0);
  CHECK(nbits > 0);
  CHECK(nbits <= 32);
  max_ = max;
  nbits_ = nbits;
  // Shifting a 32-bit 1 by 32 is undefined, so 32 bits takes the largest uint32_t directly.
  max_encoded_ = nbits == 32 ? 4294967295u : (uint32_t{1} << nbits) - 1;
  bin_size_ = max / static_cast<float>(static_cast<double>(max_encoded_));
}

uint32_t EqualSizeBinQuantizer::Encode(float x) const {
  if (x <= 0) return 0;
  // With max 0, every positive x returns here, so a zero bin size is never divided by.
  if (x >= max_) return max_encoded_;
  const float bins = x / bin_size_;
  return static_cast<uint32_t>(
      static_cast<uint64_t>(std::floor(static_cast<double>(bins) + 0.5)));
}

float EqualSizeBinQuantizer::Decode(uint32_t i) const {
  CHECK_GE(max_encoded_, i);
  return static_cast<float>(static_cast<double>(i)) * bin_size_;
}
