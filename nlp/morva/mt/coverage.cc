/*
 * Builds and updates a Coverage's compact form. FromBits covers each maximal run of set bits with
 * one Cover call. Cover changes the run count from the new span's neighbours and sets the span's
 * bits relative to first_open_. When first_open_ itself became covered, Cover shifts the window
 * past the covered prefix, and it always trims trailing zero words, so that one set of positions
 * has exactly one representation. Hash mixes the size, first_open_ and the window words without
 * any per-process seed.
 */
#include "nlp/morva/mt/coverage.h"

namespace morva_mt {

Coverage Coverage::FromBits(const std::vector<bool>& bits) {
  Coverage c = None(static_cast<int32_t>(bits.size()));
  for (int32_t p = 0; p < c.size_;) {
    if (!bits[p]) {
      ++p;
      continue;
    }
    int32_t end = p;
    while (end < c.size_ && bits[end]) ++end;
    c.Cover(p, end);
    p = end;
  }
  return c;
}

void Coverage::Cover(int32_t begin, int32_t end) {
  if (begin >= end) return;
  // Example: covering [3, 5) when 2 and 5 are already covered joins two runs into one, so runs_ +=
  // 1 - 1 - 1 = -1. For begin 0 the read of position -1 is false.
  const int before = (*this)[begin - 1] ? 1 : 0;
  const int after = (*this)[end] ? 1 : 0;
  runs_ += 1 - before - after;

  // Words needed to reach end from first_open_. For example, first_open_ 10 and end 80 give (70 +
  // 63) >> 6 = 2.
  const size_t words = static_cast<size_t>(end - first_open_ + 63) >> 6;
  if (window_.size() < words) window_.resize(words, 0);
  for (int32_t i = begin - first_open_; i < end - first_open_; ++i) {
    window_[static_cast<size_t>(i) >> 6] |= uint64_t{1} << (i & 63);
  }
  // Leading covered bits move the first uncovered position on.
  if ((window_[0] & 1) != 0) {
    size_t full = 0;
    while (full < window_.size() && window_[full] == ~uint64_t{0}) ++full;
    // Counts the low one bits of the first word that is not all ones; ...0111 gives 3. The guard
    // on bits > 0 below avoids a shift by 64.
    const int bits = full < window_.size() ? __builtin_ctzll(~window_[full]) : 0;
    window_.erase(window_.begin(), window_.begin() + full);
    if (bits > 0) {
      for (size_t w = 0; w < window_.size(); ++w) {
        const uint64_t next = w + 1 < window_.size() ? window_[w + 1] : 0;
        window_[w] = (window_[w] >> bits) | (next << (64 - bits));
      }
    }
    first_open_ += static_cast<int32_t>(64 * full) + bits;
  }
  while (!window_.empty() && window_.back() == 0) window_.pop_back();
}

// Deterministic by construction: there is no seed or address in the mix, so equal coverages hash
// alike in every run.
size_t Coverage::Hash() const {
  // 64-bit multiply-xorshift mixing over the size, the first uncovered
  // position and the window words.
  constexpr uint64_t kMul = 0xc6a4a7935bd1e995ULL;
  auto mix = [](uint64_t x, uint64_t k) {
    k *= kMul;
    k ^= k >> 47;
    k *= kMul;
    return (x ^ k) * kMul;
  };
  uint64_t x = mix(static_cast<uint64_t>(size_), static_cast<uint64_t>(first_open_));
  for (uint64_t word : window_) x = mix(x, word);
  x ^= x >> 47;
  x *= kMul;
  x ^= x >> 47;
  return static_cast<size_t>(x);
}

std::vector<bool> Coverage::ToBits() const {
  std::vector<bool> bits(size_);
  for (int32_t p = 0; p < size_; ++p) bits[p] = (*this)[p];
  return bits;
}

}  // namespace morva_mt
