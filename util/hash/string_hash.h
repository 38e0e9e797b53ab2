// The system's string hashes. Stored data (approximate maps, fingerprinted
// word tables) was built with these values, so every result is fixed bit
// for bit and must never change.
//
//   Hash32String          FarmHash's 32-bit hash ("mk" form) XOR 0x5B.
//   Hash32StringWithSeed  Seeded 32-bit hash over 12-byte blocks (16-bit
//                         units folded with prime multipliers, then Jenkins'
//                         lookup2 mix). The empty string gives the seed.
//   Fingerprint64         Two seeded 32-bit hashes (seeds 2748 and 3567) side
//                         by side; the values 0 and 1 never occur.
//   Hash64StringWithSeed  Seeded 64-bit hash over 24-byte blocks (32-bit
//                         units, lookup8's mix64). The empty string gives
//                         the seed.
//
// All functions read len bytes at data (data may be null when len is 0),
// allocate nothing and are safe on any thread. The functors below hash the
// bytes of their key for the hash maps and sets of the system.
#ifndef UTIL_HASH_STRING_HASH_H_
#define UTIL_HASH_STRING_HASH_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "absl/strings/string_view.h"

uint32_t Hash32String(const char* data, size_t len);
uint32_t Hash32StringWithSeed(const char* data, size_t len, uint32_t seed);
uint64_t Fingerprint64(const char* data, size_t len);
uint64_t Hash64StringWithSeed(const char* data, size_t len, uint64_t seed);

inline uint64_t Fingerprint64(const std::string& s) {
  return Fingerprint64(s.data(), s.size());
}
inline uint64_t Hash64StringWithSeed(const std::string& s, uint64_t seed) {
  return Hash64StringWithSeed(s.data(), s.size(), seed);
}

// Seed of the 32-bit hash used by the string-keyed hash maps.
inline constexpr uint32_t kStringHashMapSeed = 314159265;

struct HashStringKey {
  size_t operator()(const std::string& s) const {
    return Hash32String(s.data(), s.size());
  }
};

struct HashStringPiece {
  size_t operator()(absl::string_view s) const {
    return Hash32String(s.data(), s.size());
  }
};

struct HashStringSeeded {
  size_t operator()(const std::string& s) const {
    return Hash32StringWithSeed(s.data(), s.size(), kStringHashMapSeed);
  }
};

// As HashStringSeeded, but never 0xFFFFFFFF (it becomes 0xFFFFFFFE), for
// tables that keep the maximum value as a marker.
struct HashStringSeededNoMax {
  size_t operator()(const std::string& s) const {
    const uint32_t h =
        Hash32StringWithSeed(s.data(), s.size(), kStringHashMapSeed);
    return h == 0xFFFFFFFFu ? 0xFFFFFFFEu : h;
  }
};

// Hash of two 32-bit integers: z after lookup2's mix of
// (first, 0x9E3779B9, second).
struct HashIntPair {
  size_t operator()(const std::pair<int32_t, int32_t>& p) const;
};

#endif  // UTIL_HASH_STRING_HASH_H_
