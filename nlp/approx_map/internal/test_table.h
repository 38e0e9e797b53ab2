// Exact table: an ordered map from key to code, no false positives.
#ifndef NLP_APPROX_MAP_INTERNAL_TEST_TABLE_H_
#define NLP_APPROX_MAP_INTERNAL_TEST_TABLE_H_

#include <map>

#include "nlp/approx_map/public/one_sided_table.h"

namespace nlp {

class TestTable : public BoundedTable {
 public:
  bool Lookup(uint64_t key, uint64_t* code) const override {
    auto it = codes_.find(key);
    if (it == codes_.end()) return false;
    *code = it->second;
    return true;
  }
  bool Load(approx_map::InputReader* reader, int padding_factor) override;

 private:
  std::map<uint64_t, uint64_t> codes_;
};

}  // namespace nlp

#endif  // NLP_APPROX_MAP_INTERNAL_TEST_TABLE_H_
