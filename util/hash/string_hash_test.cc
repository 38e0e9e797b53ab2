/*
 * Pins the string hashes and functors to fixed values and compares them with independent
 * implementations. Short unseeded inputs are checked against Abseil's CityHash32, longer ones
 * against a table of FarmHash values, and the seeded hashes against reference versions written
 * over the whole input's unit list. Other tests flip single bytes to show that every position
 * affects the result, and check the empty-input and all-ones cases. Bytes builds inputs whose
 * bytes step by 37 from a chosen start.
 */
#include "util/hash/string_hash.h"

#include <string>
#include <vector>

#include "base/abseil_internal.h"
#include "gtest/gtest.h"

namespace {

std::string Bytes(size_t n, unsigned char first) {
  std::string s;
  // Bytes step by 37 modulo 256: for example, first 0xF0 gives 0xF0, 0x15, 0x3A. Because 37 is
  // odd, any 256 consecutive bytes are all different.
  for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>(first + 37 * i));
  return s;
}

// Each functor must return exactly the value of the function it wraps, so the functor lines repeat
// the function results.
TEST(StringHashTest, PublishedVectors) {
  const std::string abc = "abc";
  EXPECT_EQ(Hash32String(abc.data(), abc.size()), 0x2F635E9Cu);
  EXPECT_EQ(Hash32StringWithSeed(abc.data(), abc.size(), 314159265),
            0x05664A1Eu);
  EXPECT_EQ(Fingerprint64(abc), 0x01BDCAF41A9DBE85ull);
  EXPECT_EQ(Hash64StringWithSeed(abc, 0), 0x878943F33B5731EAull);
  EXPECT_EQ(HashIntPair()({1, 2}), 0x8DE5D176u);
  EXPECT_EQ(HashStringSeeded()(abc), 0x05664A1Eu);
  EXPECT_EQ(HashStringKey()(abc), 0x2F635E9Cu);
  EXPECT_EQ(HashStringPiece()(absl::string_view(abc)), 0x2F635E9Cu);
}

TEST(StringHashTest, EmptyInputGivesSeedOrFixedFingerprint) {
  EXPECT_EQ(Hash32StringWithSeed(nullptr, 0, 0xDEADBEEF), 0xDEADBEEFu);
  EXPECT_EQ(Hash64StringWithSeed(nullptr, 0, 0x0123456789ABCDEFull),
            0x0123456789ABCDEFull);
  // With no input, both seeded hashes return their seeds, 2748 (0xABC) and 3567 (0xDEF). The
  // fingerprint is therefore the two seeds side by side, which is neither 0 nor 1.
  EXPECT_EQ(Fingerprint64(std::string()), 0x00000ABC00000DEFull);
}

// Up to 12 bytes the unseeded 32-bit hash is CityHash32, which Abseil ships
// as an independent implementation; bytes above 0x7F exercise the
// sign-extension of the shortest inputs.
TEST(StringHashTest, ShortInputsMatchCityHash32) {
  for (unsigned char first : {0x20, 0x80, 0xF0}) {
    // Lengths 0 to 12 cover every length of the 0–4 and 5–12 branches.
    for (size_t n = 0; n <= 12; ++n) {
      const std::string s = Bytes(n, first);
      EXPECT_EQ(Hash32String(s.data(), s.size()),
                base::abseil::CityHash32(s.data(), s.size()) ^ 0x5Bu)
          << "length " << n << " first " << int{first};
    }
  }
}

// Prefixes of one ASCII sentence through the 13..24-byte branch and the
// 20-byte-group loop, checked against an independent FarmHash binding.
TEST(StringHashTest, LongerInputsMatchIndependentFarmHash) {
  const std::string text =
      "The quick brown fox jumps over the lazy dog, then naps in the sun for hours.";
  const struct {
    size_t length;
    uint32_t hash;
  } kCases[] = {{13, 0x1D26AD1D}, {17, 0x873B3550}, {24, 0xCA601058},
                {25, 0x7A2C7FBB}, {40, 0xC7187312}, {44, 0xC031A7DF},
                {45, 0x737A5D14}, {64, 0x56EEEC0E}, {76, 0x11EF0D9E}};
  // The case lengths assume the sentence is exactly 76 bytes. Lengths 25 and 40 give one 20-byte
  // group, 44 and 45 give two, and 64 and 76 give three.
  ASSERT_EQ(text.size(), 76u);
  for (const auto& c : kCases) {
    EXPECT_EQ(Hash32String(text.data(), c.length), c.hash) << c.length;
  }
}

// Above 12 bytes the FarmHash form departs from CityHash32.
TEST(StringHashTest, LongerInputsDifferFromCityHash32) {
  // These lengths fall in the 13–24 branch or the branch with the 20-byte loop.
  for (size_t n : {13, 24, 25, 45, 100}) {
    const std::string s = Bytes(n, 'a');
    EXPECT_NE(Hash32String(s.data(), s.size()),
              base::abseil::CityHash32(s.data(), s.size()) ^ 0x5Bu)
        << n;
  }
}

// Reference for the seeded hashes written from the description in terms of
// the whole input's unit list, to catch block-boundary slips at 12/13 and
// 24/25 bytes.
uint32_t ReferenceSeeded32(const std::string& s, uint32_t seed) {
  static const uint32_t P[16] = {65537, 65539, 65543, 65551, 65557, 65563,
                                 65579, 65581, 65587, 65599, 65609, 65617,
                                 65629, 65633, 65647, 65651};
  uint32_t a = 0x12F905FF, h = seed;
  for (size_t start = 0; start < s.size(); start += 12) {
    const std::string block = s.substr(start, 12);
    uint32_t f = h;
    // k counts 16-bit units while 2k stays inside the block. An odd block length leaves a last
    // unit of one byte, with no high byte added.
    for (size_t k = 0; 2 * k < block.size(); ++k) {
      uint32_t unit = static_cast<unsigned char>(block[2 * k]);
      if (2 * k + 1 < block.size())
        unit += 256u * static_cast<unsigned char>(block[2 * k + 1]);
      // Because * binds tighter than ^, this is (f * P[k%16]) ^ (unit * P[(k+8)%16]), the same
      // form as the library's fold.
      f = f * P[k % 16] ^ unit * P[(k + 8) % 16];
    }
    // The mix is written out here instead of calling Mix32, so the comparison does not rest on the
    // shared header.
    uint32_t x = f, y = a, z = h;
    x -= y; x -= z; x ^= (z >> 13); y -= z; y -= x; y ^= (x << 8);
    z -= x; z -= y; z ^= (y >> 13); x -= y; x -= z; x ^= (z >> 12);
    y -= z; y -= x; y ^= (x << 16); z -= x; z -= y; z ^= (y >> 5);
    x -= y; x -= z; x ^= (z >> 3); y -= z; y -= x; y ^= (x << 10);
    z -= x; z -= y; z ^= (y >> 15);
    // y and z carry over as the next block's chain value and starting fold value, just as Mix32
    // updates s and h through its references.
    a = y;
    h = z;
  }
  return h;
}

TEST(StringHashTest, Seeded32BlockBoundaries) {
  EXPECT_EQ(ReferenceSeeded32("abc", 314159265), 0x05664A1Eu);
  // The lengths sit on both sides of the 12- and 24-byte block edges and include odd lengths that
  // end in a one-byte unit.
  for (size_t n : {1, 2, 11, 12, 13, 23, 24, 25, 36, 37}) {
    const std::string s = Bytes(n, 0xC1);
    EXPECT_EQ(Hash32StringWithSeed(s.data(), s.size(), 314159265),
              ReferenceSeeded32(s, 314159265))
        << n;
  }
  // A 13-byte input is two blocks, so the 13th byte changes the result.
  std::string a = Bytes(13, 'a'), b = a;
  b[12] ^= 1;
  EXPECT_NE(Hash32StringWithSeed(a.data(), 13, 7),
            Hash32StringWithSeed(b.data(), 13, 7));
}

uint64_t ReferenceSeeded64(const std::string& s, uint64_t seed) {
  // Each 64-bit multiplier is 2^32 plus one of these offsets; for example, 2^32 + 15 is
  // 0x10000000F. The library's table is thus rebuilt independently here.
  static const uint64_t kOffsets[16] = {15,  61,  75,  81,  91,  93,
                                        163, 181, 201, 217, 243, 247,
                                        253, 265, 267, 273};
  uint64_t a = 0x2C2CA38CD0CC731Bull, h = seed;
  for (size_t start = 0; start < s.size(); start += 24) {
    const std::string block = s.substr(start, 24);
    uint64_t f = h;
    for (size_t k = 0; 4 * k < block.size(); ++k) {
      uint64_t unit = 0;
      // A last unit of 1 to 3 bytes takes only the bytes that exist, and its upper bytes stay
      // zero.
      for (size_t b = 0; b < 4 && 4 * k + b < block.size(); ++b)
        unit += uint64_t{static_cast<unsigned char>(block[4 * k + b])} << (8 * b);
      f = f * ((1ull << 32) + kOffsets[k % 16]) ^
          unit * ((1ull << 32) + kOffsets[(k + 8) % 16]);
    }
    uint64_t x = f, y = a, z = h;
    x -= y; x -= z; x ^= (z >> 43); y -= z; y -= x; y ^= (x << 9);
    z -= x; z -= y; z ^= (y >> 8);  x -= y; x -= z; x ^= (z >> 38);
    y -= z; y -= x; y ^= (x << 23); z -= x; z -= y; z ^= (y >> 5);
    x -= y; x -= z; x ^= (z >> 35); y -= z; y -= x; y ^= (x << 49);
    z -= x; z -= y; z ^= (y >> 11); x -= y; x -= z; x ^= (z >> 12);
    y -= z; y -= x; y ^= (x << 18); z -= x; z -= y; z ^= (y >> 22);
    a = y;
    h = z;
  }
  return h;
}

TEST(StringHashTest, Seeded64BlockBoundaries) {
  EXPECT_EQ(ReferenceSeeded64("abc", 0), 0x878943F33B5731EAull);
  for (size_t n : {1, 4, 5, 23, 24, 25, 47, 48, 49, 50}) {
    const std::string s = Bytes(n, 0xE7);
    EXPECT_EQ(Hash64StringWithSeed(s, 0x2b992ddfa23249d6ull),
              ReferenceSeeded64(s, 0x2b992ddfa23249d6ull))
        << n;
  }
}

TEST(StringHashTest, Hash64SeesEveryByteAcrossBlocks) {
  for (size_t n : {23, 24, 25, 48, 49}) {
    const std::string s = Bytes(n, 'q');
    const uint64_t base = Hash64StringWithSeed(s, 42);
    for (size_t i = 0; i < n; ++i) {
      std::string t = s;
      // The top bit of each position is flipped in turn; a byte the hash ignored would leave the
      // value unchanged.
      t[i] ^= 0x80;
      EXPECT_NE(Hash64StringWithSeed(t, 42), base) << n << " " << i;
    }
    // A different seed must also change the value.
    EXPECT_NE(Hash64StringWithSeed(s, 43), base);
  }
}

TEST(StringHashTest, FarmHashSeesEveryByteOfLongInputs) {
  for (size_t n : {13, 20, 24, 25, 44, 45, 64}) {
    const std::string s = Bytes(n, 'k');
    const uint32_t base = Hash32String(s.data(), s.size());
    for (size_t i = 0; i < n; ++i) {
      std::string t = s;
      // Flipping the lowest bit reaches the last bytes too, which the over-24 branch reads only in
      // its premix. For example, bytes 20 to 24 of a 25-byte input are read only there.
      t[i] ^= 0x01;
      EXPECT_NE(Hash32String(t.data(), t.size()), base) << n << " " << i;
    }
  }
}

TEST(StringHashTest, SeededNoMaxReplacesAllOnes) {
  // An 18-byte key whose seeded hash is 0xFFFFFFFF (found by search).
  const std::string all_ones("abcdefghijkB\x00\x00\x8d\x9a\x88\xe6", 18);
  // The 18 bytes form two blocks of 12 and 6, so this value comes from two rounds of the seeded
  // hash.
  EXPECT_EQ(HashStringSeeded()(all_ones), 0xFFFFFFFFu);
  EXPECT_EQ(HashStringSeededNoMax()(all_ones), 0xFFFFFFFEu);
  const std::string abc = "abc";
  // Any value other than all ones passes through unchanged, so the two functors agree here.
  EXPECT_EQ(HashStringSeededNoMax()(abc), HashStringSeeded()(abc));
}

}  // namespace
