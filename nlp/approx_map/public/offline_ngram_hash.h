// Hash of n-grams of 32-bit ids into 64-bit keys, built incrementally: the
// key of length k is the key of length k-1 stepped with the k-th id. The
// values are part of the language-model file format.
#ifndef NLP_APPROX_MAP_PUBLIC_OFFLINE_NGRAM_HASH_H_
#define NLP_APPROX_MAP_PUBLIC_OFFLINE_NGRAM_HASH_H_

#include <cstdint>

namespace nlp {

class OfflineNGramHash {
 public:
  explicit OfflineNGramHash(uint64_t seed = 0) : seed_(seed) {}

  // 64-bit mix of a zero-extended id with y.
  static uint64_t Mix(uint32_t x, uint64_t y) {
    uint64_t u = x, v = 0xe08c1d668b756f82ULL, w = y;
    u = u - v - w; u ^= w >> 43;
    v = v - w - u; v ^= u << 9;
    w = w - u - v; w ^= v >> 8;
    u = u - v - w; u ^= w >> 38;
    v = v - w - u; v ^= u << 23;
    w = w - u - v; w ^= v >> 5;
    u = u - v - w; u ^= w >> 35;
    v = v - w - u; v ^= u << 49;
    w = w - u - v; w ^= v >> 11;
    u = u - v - w; u ^= w >> 12;
    v = v - w - u; v ^= u << 18;
    w = w - u - v; w ^= v >> 22;
    return w;
  }

  // The key after adding `id` at position `position` to `previous`.
  uint64_t Step(uint64_t previous, uint32_t id, uint32_t position) const {
    uint64_t s = previous + Mix(id, seed_ + position);
    if (s >= kModulus) s += 59;
    return s;
  }

  uint64_t seed() const { return seed_; }

 private:
  static constexpr uint64_t kModulus = 0xFFFFFFFFFFFFFFC5ULL;  // 2^64 - 59
  uint64_t seed_;
};

}  // namespace nlp

#endif  // NLP_APPROX_MAP_PUBLIC_OFFLINE_NGRAM_HASH_H_
