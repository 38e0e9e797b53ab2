/*
 * Hashes n-grams of 32-bit ids into 64-bit keys. MixId scrambles one id together with a word that
 * depends on the position, and SequenceKey adds the mixes of all positions with a wrap-around
 * correction. Any change to either function's arithmetic changes every key it produces.
 */
#include "nlp/approx_map/testing/ngram_key.h"

#include <cstddef>

namespace nlp::fixtures {

uint64_t MixId(uint32_t id, uint64_t y) {
  // Twelve subtract-xor-shift rounds over (id, constant, y); the result
  // is the third word.
  uint64_t a = id, b = 0xe08c1d668b756f82ULL, c = y;
  struct Round {
    int shift;
    bool left;
  };
  static constexpr Round kRounds[12] = {{43, false}, {9, true},   {8, false},
                                        {38, false}, {23, true},  {5, false},
                                        {35, false}, {49, true},  {11, false},
                                        {12, false}, {18, true},  {22, false}};
  // Four passes of three rounds; each round subtracts the other two words from one word and then
  // XORs in a copy of the word just updated, shifted as kRounds says.
  for (int r = 0; r < 12; r += 3) {
    a -= b; a -= c; a ^= kRounds[r].left ? c << kRounds[r].shift : c >> kRounds[r].shift;
    b -= c; b -= a; b ^= kRounds[r + 1].left ? a << kRounds[r + 1].shift : a >> kRounds[r + 1].shift;
    c -= a; c -= b; c ^= kRounds[r + 2].left ? b << kRounds[r + 2].shift : b >> kRounds[r + 2].shift;
  }
  return c;
}

uint64_t SequenceKey(const std::vector<uint32_t>& ids, uint64_t seed) {
  // Running sum modulo 2^64; sums at or above 2^64 - 59 wrap 59 further.
  constexpr uint64_t kPrime = 0xFFFFFFFFFFFFFFC5ULL;
  uint64_t key = 0;
  // Position i mixes with seed + i, so the same id at two positions gives different terms; an
  // empty sequence gives key 0.
  for (size_t i = 0; i < ids.size(); ++i) {
    uint64_t sum = key + MixId(ids[i], seed + i);
    // A sum of 2^64 - 50 is at or above kPrime, so adding 59 wraps it to 9.
    if (sum >= kPrime) sum += 59;
    key = sum;
  }
  return key;
}

}  // namespace nlp::fixtures
