// Unary Bloom filter: the first false_positive_rate hash bits of a key prove
// membership and each further run of misassignment_rate set bits adds one to
// its code. Loading requires misassignment_rate >= 1 and every hash modulus
// within the bit storage.
#ifndef NLP_APPROX_MAP_INTERNAL_UNARY_BLOOM_FILTER_H_
#define NLP_APPROX_MAP_INTERNAL_UNARY_BLOOM_FILTER_H_

#include "nlp/approx_map/public/one_sided_table.h"

namespace nlp {

class UnaryBloomFilter : public BoundedTable {
 public:
  bool Lookup(uint64_t key, uint64_t* code) const override;
  bool BoundedLookup(uint64_t key, uint64_t bound, uint64_t* code) const override;
  bool Load(approx_map::InputReader* reader, int padding_factor) override;

 private:
  bool CodeOfRun(uint32_t limit, uint64_t key, uint64_t* code) const;
};

}  // namespace nlp

#endif  // NLP_APPROX_MAP_INTERNAL_UNARY_BLOOM_FILTER_H_
