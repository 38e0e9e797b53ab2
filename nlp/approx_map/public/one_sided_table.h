// Approximate tables with one-sided error (stored keys always find their
// code) and their bounded look-up: present only when the code found is no
// larger than a bound.
#ifndef NLP_APPROX_MAP_PUBLIC_ONE_SIDED_TABLE_H_
#define NLP_APPROX_MAP_PUBLIC_ONE_SIDED_TABLE_H_

#include "nlp/approx_map/internal/approx_table.h"

namespace nlp {

class OneSidedTable : public ApproxTable {};

class BoundedTable : public OneSidedTable {
 public:
  virtual bool BoundedLookup(uint64_t key, uint64_t bound, uint64_t* code) const {
    return Lookup(key, code) && *code <= bound;
  }
};

}  // namespace nlp

#endif  // NLP_APPROX_MAP_PUBLIC_ONE_SIDED_TABLE_H_
