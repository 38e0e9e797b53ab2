/*
 * Hashes bytes to 64 bits with two 32-bit lanes, seeded from the low and high halves of seed, the
 * first lane also xored with the length. Each little-endian 4-byte word is scrambled and folded
 * into the lanes in turn, and the 1 to 3 tail bytes go into the second lane. Three cross mixes
 * then join the lanes into the high and low halves of the result.
 */
#include "nlp/common/internal/thumbprint.h"

#include <cstring>

uint64_t Thumbprint(const char* data, size_t length, uint64_t seed) {
  constexpr uint32_t m = 0x5bd1e995;
  uint32_t h1 = static_cast<uint32_t>(seed) ^ static_cast<uint32_t>(length);
  uint32_t h2 = static_cast<uint32_t>(seed >> 32);
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(data);
  const size_t words = length / 4;
  for (size_t w = 0; w < words; ++w) {
    // Explicit shifts assemble each word little-endian whatever the host byte order.
    uint32_t k = static_cast<uint32_t>(bytes[4 * w]) |
                 static_cast<uint32_t>(bytes[4 * w + 1]) << 8 |
                 static_cast<uint32_t>(bytes[4 * w + 2]) << 16 |
                 static_cast<uint32_t>(bytes[4 * w + 3]) << 24;
    k *= m;
    k ^= k >> 24;
    k *= m;
    // Even words go to h1 and odd words to h2: for "abcdefgh", "abcd" feeds h1 and "efgh" feeds
    // h2.
    uint32_t& h = (w % 2 == 0) ? h1 : h2;
    h *= m;
    h ^= k;
  }
  const unsigned char* tail = bytes + 4 * words;
  switch (length % 4) {
    case 3:
      h2 ^= static_cast<uint32_t>(tail[2]) << 16;
      [[fallthrough]];
    case 2:
      h2 ^= static_cast<uint32_t>(tail[1]) << 8;
      [[fallthrough]];
    case 1:
      h2 ^= tail[0];
      h2 *= m;
  }
  h1 ^= h2 >> 18;
  h1 *= m;
  h2 ^= h1 >> 22;
  h2 *= m;
  h1 ^= h2 >> 17;
  h1 *= m;
  return (static_cast<uint64_t>(h1) << 32) | h2;
}
