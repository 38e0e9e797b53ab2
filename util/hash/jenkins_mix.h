// Jenkins' mixing steps on three words, shared by the seeded string hashes
// and the integer-pair hasher. Mix32 is lookup2's mix on 32-bit words,
// Mix64 is lookup8's mix64 on 64-bit words. Both are reversible, wrap
// around on overflow and use logical shifts only.
#ifndef UTIL_HASH_JENKINS_MIX_H_
#define UTIL_HASH_JENKINS_MIX_H_

#include <cstdint>

namespace hash_internal {

inline void Mix32(uint32_t& x, uint32_t& y, uint32_t& z) {
  x -= y; x -= z; x ^= (z >> 13);
  y -= z; y -= x; y ^= (x << 8);
  z -= x; z -= y; z ^= (y >> 13);
  x -= y; x -= z; x ^= (z >> 12);
  y -= z; y -= x; y ^= (x << 16);
  z -= x; z -= y; z ^= (y >> 5);
  x -= y; x -= z; x ^= (z >> 3);
  y -= z; y -= x; y ^= (x << 10);
  z -= x; z -= y; z ^= (y >> 15);
}

inline void Mix64(uint64_t& x, uint64_t& y, uint64_t& z) {
  x -= y; x -= z; x ^= (z >> 43);
  y -= z; y -= x; y ^= (x << 9);
  z -= x; z -= y; z ^= (y >> 8);
  x -= y; x -= z; x ^= (z >> 38);
  y -= z; y -= x; y ^= (x << 23);
  z -= x; z -= y; z ^= (y >> 5);
  x -= y; x -= z; x ^= (z >> 35);
  y -= z; y -= x; y ^= (x << 49);
  z -= x; z -= y; z ^= (y >> 11);
  x -= y; x -= z; x ^= (z >> 12);
  y -= z; y -= x; y ^= (x << 18);
  z -= x; z -= y; z ^= (y >> 22);
}

}  // namespace hash_internal

#endif  // UTIL_HASH_JENKINS_MIX_H_
