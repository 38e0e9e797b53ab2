// Base of the approximate tables: a 64-bit key maps to a small code
// 0 .. max_code; stored keys always find their code, absent keys are
// reported present with a controlled probability. Holds the common header
// (error rates, key count, max_code), the packed array and the hash
// functions, and their loaders.
#ifndef NLP_APPROX_MAP_INTERNAL_APPROX_TABLE_H_
#define NLP_APPROX_MAP_INTERNAL_APPROX_TABLE_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "nlp/approx_map/internal/mem_reader.h"
#include "nlp/approx_map/public/universal_hash.h"
#include "nlp/approx_map/public/varwidtharray.h"

namespace nlp {

class ApproxTable {
 public:
  enum TableType { kBloomierFilter = 0, kUnaryBloomFilter = 2, kTestTable = 4 };

  virtual ~ApproxTable() = default;
  // Writes the code found; true when the key is (reported) present.
  virtual bool Lookup(uint64_t key, uint64_t* code) const = 0;
  // Drops `bits` fingerprint bits, so more absent keys look present.
  // Refused (false) unless a kind supports it.
  virtual bool IncreaseFalsePositiveRate(int bits) { return false; }
  virtual bool Load(approx_map::InputReader* reader, int padding_factor) = 0;
  virtual bool LoadHeader(approx_map::InputReader* reader, int padding_factor);
  virtual bool LoadArray(approx_map::InputReader* reader, int padding_factor);
  virtual bool LoadHashes(approx_map::InputReader* reader, int padding_factor);

  int32_t false_positive_rate() const { return false_positive_rate_; }
  int32_t misassignment_rate() const { return misassignment_rate_; }
  uint64_t num_keys() const { return num_keys_; }
  uint64_t max_code() const { return max_code_; }
  const ApproxArray* array() const { return array_.get(); }
  const std::vector<UniversalHash>& hashes() const { return hashes_; }

 protected:
  // Loads what the filter kinds share, in file order: the header, the packed
  // array and the hash functions. False after a WARNING naming the part that
  // failed.
  bool LoadHeaderArrayAndHashes(approx_map::InputReader* reader, int padding_factor);
  // True when every hash value of hashes_[0 .. count) lies below `limit`.
  bool HashesBelow(size_t count, uint64_t limit) const;

  int32_t false_positive_rate_ = 0;
  int32_t false_negative_rate_ = 0;
  int32_t misassignment_rate_ = 0;
  bool increased_ = false;
  uint64_t num_keys_ = 0;
  uint64_t max_code_ = 0;
  std::unique_ptr<ApproxArray> array_;
  std::vector<UniversalHash> hashes_;
};

}  // namespace nlp

#endif  // NLP_APPROX_MAP_INTERNAL_APPROX_TABLE_H_
