/*
 * Computes a 32-bit hash of a byte range by choosing one of four mixing routines by length: 0–4,
 * 5–12, 13–24, or over 24 bytes. Each routine reads words through Load32 and combines them with
 * the Mur step. All but the longest branch end with Fmix; the longest has its own
 * rotate-and-multiply tail. The routines share no state, so the result depends only on the bytes
 * and the length.
 */
#include "util/hash/farmhash_mk32.h"

#include <cstring>

namespace hash_internal {
namespace {

constexpr uint32_t kC1 = 0xcc9e2d51;
constexpr uint32_t kC2 = 0x1b873593;

// Builds the word from single bytes in little-endian order, so the value is the same whatever the
// host's byte order and however p is aligned.
inline uint32_t Load32(const char* p) {
  unsigned char b[4];
  std::memcpy(b, p, 4);
  return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
         (static_cast<uint32_t>(b[2]) << 16) |
         (static_cast<uint32_t>(b[3]) << 24);
}

// Rotation to the right; shift is 1..31 at every call site.
inline uint32_t RotateRight(uint32_t v, int shift) {
  return (v >> shift) | (v << (32 - shift));
}

// Murmur3's 32-bit finaliser.
inline uint32_t Fmix(uint32_t h) {
  h ^= h >> 16;
  h *= 0x85ebca6b;
  h ^= h >> 13;
  h *= 0xc2b2ae35;
  h ^= h >> 16;
  return h;
}

// Murmur3's step combining the word a into the state h.
inline uint32_t Mur(uint32_t a, uint32_t h) {
  a *= kC1;
  a = RotateRight(a, 17);
  a *= kC2;
  h ^= a;
  h = RotateRight(h, 19);
  return h * 5 + 0xe6546b64;
}

uint32_t HashLen0To4(const char* s, size_t len) {
  uint32_t b = 0;
  uint32_t c = 9;
  for (size_t i = 0; i < len; ++i) {
    // Bytes are taken as signed chars, sign-extended to 32 bits.
    const signed char v = static_cast<signed char>(s[i]);
    // Sign extension changes the value: byte 0x80 adds 0xFFFFFF80, not 0x80, so bytes above 0x7F
    // hash differently than an unsigned read would.
    b = b * kC1 + static_cast<uint32_t>(static_cast<int32_t>(v));
    c ^= b;
  }
  return Fmix(Mur(b, Mur(static_cast<uint32_t>(len), c)));
}

uint32_t HashLen5To12(const char* s, size_t len) {
  uint32_t a = static_cast<uint32_t>(len);
  uint32_t b = static_cast<uint32_t>(len) * 5;
  uint32_t c = 9;
  const uint32_t d = b;
  a += Load32(s);
  b += Load32(s + len - 4);
  // The third load starts at offset 4 for lengths 8 to 12 and at offset 0 for lengths 5 to 7. For
  // example, len 9 gives (9 >> 1) & 4 = 4, and len 6 gives 3 & 4 = 0.
  c += Load32(s + ((len >> 1) & 4));
  return Fmix(Mur(c, Mur(b, Mur(a, d))));
}

uint32_t HashLen13To24(const char* s, size_t len) {
  // Loads overlap below 24 bytes. With len 13, the six words start at offsets 2, 4, 5, 6, 0 and 9,
  // and all end within the 13 bytes.
  uint32_t a = Load32(s - 4 + (len >> 1));
  const uint32_t b = Load32(s + 4);
  const uint32_t c = Load32(s + len - 8);
  const uint32_t d = Load32(s + (len >> 1));
  const uint32_t e = Load32(s);
  const uint32_t f = Load32(s + len - 4);
  uint32_t h = d * kC1 + static_cast<uint32_t>(len);
  a = RotateRight(a, 12) + f;
  h = Mur(c, h) + a;
  a = RotateRight(a, 3) + c;
  h = Mur(e, h) + a;
  a = RotateRight(a + f, 12) + d;
  h = Mur(b, h) + a;
  return Fmix(h);
}

inline uint32_t Premix(const char* p) {
  return RotateRight(Load32(p) * kC1, 17) * kC2;
}

inline uint32_t Stir(uint32_t h, uint32_t a) {
  h ^= a;
  h = RotateRight(h, 19);
  return h * 5 + 0xe6546b64;
}

uint32_t HashLongerThan24(const char* s, size_t len) {
  uint32_t h = static_cast<uint32_t>(len);
  uint32_t g = kC1 * static_cast<uint32_t>(len);
  uint32_t f = g;
  // The last 20 bytes are premixed before the loop, at offsets len-4, -8, -16, -12 and -20. Since
  // len is above 24, all of them lie inside the input.
  const uint32_t a0 = Premix(s + len - 4);
  const uint32_t a1 = Premix(s + len - 8);
  const uint32_t a2 = Premix(s + len - 16);
  const uint32_t a3 = Premix(s + len - 12);
  const uint32_t a4 = Premix(s + len - 20);
  h = Stir(h, a0);
  h = Stir(h, a2);
  g = Stir(g, a1);
  g = Stir(g, a3);
  f += a4;
  f = RotateRight(f, 19) + 113;
  // Whole 20-byte groups; the tail was folded in above.
  size_t iters = (len - 1) / 20;
  // Because len is above 24, iters is at least 1, which the do-while needs; starting from 0, the
  // decrement would wrap. For example, len 45 gives 44/20 = 2 groups, covering bytes 0 to 39.
  do {
    const uint32_t a = Load32(s);
    const uint32_t b = Load32(s + 4);
    const uint32_t c = Load32(s + 8);
    const uint32_t d = Load32(s + 12);
    const uint32_t e = Load32(s + 16);
    h += a;
    g += b;
    f += c;
    h = Mur(d, h) + e;
    g = Mur(c, g) + a;
    f = Mur(b + e * kC1, f) + d;
    f += g;
    g += f;
    s += 20;
  } while (--iters != 0);
  // g and f are each rotated and multiplied twice, then folded into h in turn.
  g = RotateRight(g, 11) * kC1;
  g = RotateRight(g, 17) * kC1;
  f = RotateRight(f, 11) * kC1;
  f = RotateRight(f, 17) * kC1;
  h = RotateRight(h + g, 19);
  h = h * 5 + 0xe6546b64;
  h = RotateRight(h, 17) * kC1;
  h = RotateRight(h + f, 19);
  h = h * 5 + 0xe6546b64;
  h = RotateRight(h, 17) * kC1;
  return h;
}

}  // namespace

// The bounds are inclusive: len 12 takes the 5–12 routine and len 13 the 13–24 routine.
uint32_t FarmHashMk32(const char* data, size_t len) {
  if (len <= 4) return HashLen0To4(data, len);
  if (len <= 12) return HashLen5To12(data, len);
  if (len <= 24) return HashLen13To24(data, len);
  return HashLongerThan24(data, len);
}

}  // namespace hash_internal
