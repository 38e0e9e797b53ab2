/*
 * Computes a seeded 32-bit hash of n bytes: the length is mixed into the seed, each 4-byte block
 * is scrambled and merged, leftover bytes are folded in, and a final pass spreads the bits.
 * Unsigned arithmetic wraps mod 2^32.
 */
#include "nlp/tovi/components/common/mobile/features/feature-hash.h"

namespace nlp_tovi {
namespace mobile {

uint32_t FeatureHash32(const char* data, size_t n, uint32_t seed) {
  constexpr uint32_t m = 0x5bd1e995;
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(data);
  uint32_t h = seed ^ static_cast<uint32_t>(n);
  while (n >= 4) {
    // Assembled byte by byte as little-endian, so the result does not depend on host byte order or
    // alignment.
    uint32_t k = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
                 (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
    k *= m;
    k ^= k >> 24;
    k *= m;
    h *= m;
    h ^= k;
    bytes += 4;
    n -= 4;
  }
  // With no tail bytes h skips the multiply; the empty input with seed 0 stays 0 through the
  // finalizer.
  switch (n) {
    case 3:
      h ^= static_cast<uint32_t>(bytes[2]) << 16;
      [[fallthrough]];
    case 2:
      h ^= static_cast<uint32_t>(bytes[1]) << 8;
      [[fallthrough]];
    case 1:
      h ^= bytes[0];
      h *= m;
  }
  h ^= h >> 13;
  h *= m;
  h ^= h >> 15;
  return h;
}

}  // namespace mobile
}  // namespace nlp_tovi
