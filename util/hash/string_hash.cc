#include "util/hash/string_hash.h"

#include "util/hash/farmhash_mk32.h"
#include "util/hash/jenkins_mix.h"

namespace {

// The 16 primes above 2^16.
constexpr uint32_t kFold32Primes[16] = {
    65537, 65539, 65543, 65551, 65557, 65563, 65579, 65581,
    65587, 65599, 65609, 65617, 65629, 65633, 65647, 65651};

// The 16 primes above 2^32.
constexpr uint64_t kFold64Primes[16] = {
    0x10000000Full, 0x10000003Dull, 0x10000004Bull, 0x100000051ull,
    0x10000005Bull, 0x10000005Dull, 0x1000000A3ull, 0x1000000B5ull,
    0x1000000C9ull, 0x1000000D9ull, 0x1000000F3ull, 0x1000000F7ull,
    0x1000000FDull, 0x100000109ull, 0x10000010Bull, 0x100000111ull};

constexpr uint32_t kSeeded32Start = 0x12F905FF;
constexpr uint64_t kSeeded64Start = 0x2C2CA38CD0CC731Bull;
constexpr size_t kBlock32 = 12;
constexpr size_t kBlock64 = 24;

inline uint32_t Load16(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8);
}

inline uint64_t Load32(const unsigned char* p) {
  return static_cast<uint64_t>(p[0]) | (static_cast<uint64_t>(p[1]) << 8) |
         (static_cast<uint64_t>(p[2]) << 16) |
         (static_cast<uint64_t>(p[3]) << 24);
}

// Folds a whole 12-byte block (six 16-bit units).
inline uint32_t Fold32Full(const unsigned char* p, uint32_t h) {
  for (size_t k = 0; k < kBlock32 / 2; ++k) {
    h = (h * kFold32Primes[k]) ^ (Load16(p + 2 * k) * kFold32Primes[k + 8]);
  }
  return h;
}

// Folds a whole 24-byte block (six 32-bit units).
inline uint64_t Fold64Full(const unsigned char* p, uint64_t h) {
  for (size_t k = 0; k < kBlock64 / 4; ++k) {
    h = (h * kFold64Primes[k]) ^ (Load32(p + 4 * k) * kFold64Primes[k + 8]);
  }
  return h;
}

// Folds a block of 1..12 bytes into h, 16 bits (little-endian) at a time; an
// odd last byte is a unit of its own.
uint32_t Fold32(const unsigned char* p, size_t n, uint32_t h) {
  size_t k = 0;
  for (size_t i = 0; i < n; i += 2, ++k) {
    uint32_t unit = p[i];
    if (i + 1 < n) unit |= static_cast<uint32_t>(p[i + 1]) << 8;
    h = (h * kFold32Primes[k % 16]) ^ (unit * kFold32Primes[(k + 8) % 16]);
  }
  return h;
}

// Folds a block of 1..24 bytes into h, 32 bits (little-endian) at a time; a
// last unit of 1 to 3 bytes is zero-extended.
uint64_t Fold64(const unsigned char* p, size_t n, uint64_t h) {
  size_t k = 0;
  for (size_t i = 0; i < n; i += 4, ++k) {
    uint64_t unit = 0;
    const size_t width = n - i < 4 ? n - i : 4;
    for (size_t b = 0; b < width; ++b) {
      unit |= static_cast<uint64_t>(p[i + b]) << (8 * b);
    }
    h = (h * kFold64Primes[k % 16]) ^ (unit * kFold64Primes[(k + 8) % 16]);
  }
  return h;
}

}  // namespace

uint32_t Hash32String(const char* data, size_t len) {
  return hash_internal::FarmHashMk32(data, len) ^ 0x5B;
}

uint32_t Hash32StringWithSeed(const char* data, size_t len, uint32_t seed) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(data);
  uint32_t s = kSeeded32Start;
  uint32_t h = seed;
  while (len > 0) {
    const size_t n = len > kBlock32 ? kBlock32 : len;
    uint32_t f = n == kBlock32 ? Fold32Full(p, h) : Fold32(p, n, h);
    hash_internal::Mix32(f, s, h);
    p += n;
    len -= n;
  }
  return h;
}

uint64_t Hash64StringWithSeed(const char* data, size_t len, uint64_t seed) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(data);
  uint64_t s = kSeeded64Start;
  uint64_t h = seed;
  while (len > 0) {
    const size_t n = len > kBlock64 ? kBlock64 : len;
    uint64_t f = n == kBlock64 ? Fold64Full(p, h) : Fold64(p, n, h);
    hash_internal::Mix64(f, s, h);
    p += n;
    len -= n;
  }
  return h;
}

uint64_t Fingerprint64(const char* data, size_t len) {
  uint32_t hi = Hash32StringWithSeed(data, len, 2748);
  uint32_t lo = Hash32StringWithSeed(data, len, 3567);
  // Keep 0 and 1 free for callers that use them as markers.
  if (hi == 0 && (lo == 0 || lo == 1)) {
    hi ^= 0x130F9BEF;
    lo ^= 0x94A0A928;
  }
  return (static_cast<uint64_t>(hi) << 32) | lo;
}

size_t HashIntPair::operator()(const std::pair<int32_t, int32_t>& p) const {
  uint32_t x = static_cast<uint32_t>(p.first);
  uint32_t y = 0x9E3779B9;
  uint32_t z = static_cast<uint32_t>(p.second);
  hash_internal::Mix32(x, y, z);
  return z;
}
