// Universal hash ((a * x + b) mod 2^64) mod m over 64-bit keys, read from a
// 24-byte record (a, b, m) followed by its padding.
#ifndef NLP_APPROX_MAP_PUBLIC_UNIVERSAL_HASH_H_
#define NLP_APPROX_MAP_PUBLIC_UNIVERSAL_HASH_H_

#include <cstdint>

#include "nlp/approx_map/internal/mem_reader.h"

namespace nlp {

class UniversalHash {
 public:
  UniversalHash() = default;
  UniversalHash(uint64_t a, uint64_t b, uint64_t m) : a_(a), b_(b), m_(m) {}

  // False on a short record. A modulus of 0 is refused as well: evaluating
  // it would divide by zero.
  bool Load(approx_map::InputReader* reader, int padding_factor);

  uint64_t operator()(uint64_t key) const { return (a_ * key + b_) % m_; }

  uint64_t a() const { return a_; }
  uint64_t b() const { return b_; }
  uint64_t m() const { return m_; }

 private:
  uint64_t a_ = 0;
  uint64_t b_ = 0;
  uint64_t m_ = 1;
};

}  // namespace nlp

#endif  // NLP_APPROX_MAP_PUBLIC_UNIVERSAL_HASH_H_
