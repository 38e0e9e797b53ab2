// Keys of n-grams of 32-bit ids as the structured maps store them: a sum of
// per-position mixes modulo 2^64 - 59 (see ngram_key.cc). Forward keys cover
// the first k ids in order, reverse keys the last k ids from the end.
#ifndef NLP_APPROX_MAP_TESTING_NGRAM_KEY_H_
#define NLP_APPROX_MAP_TESTING_NGRAM_KEY_H_

#include <cstdint>
#include <vector>

namespace nlp::fixtures {

uint64_t MixId(uint32_t id, uint64_t y);

// Key of the whole sequence `ids`, hashed in the order given.
uint64_t SequenceKey(const std::vector<uint32_t>& ids, uint64_t seed);

}  // namespace nlp::fixtures

#endif  // NLP_APPROX_MAP_TESTING_NGRAM_KEY_H_
