/*
 * Unary Bloom filter lookups count how many of a key's hash bits are set in a row, starting from
 * the first hash, and turn that run length into a code. Loading reads the shared parts, then
 * checks the parameters that the code arithmetic divides by or indexes with.
 */
#include "nlp/approx_map/internal/unary_bloom_filter.h"

#include <algorithm>

#include "base/logging.h"

namespace nlp {

bool UnaryBloomFilter::CodeOfRun(uint32_t limit, uint64_t key, uint64_t* code) const {
  if (array_ == nullptr) {
    LOG(WARNING) << "Bloom filter was not initialized.";
    return false;
  }
  // The hash count bounds the run whatever the limit says.
  const uint32_t count =
      std::min<uint64_t>(limit, static_cast<uint64_t>(hashes_.size()));
  uint32_t i = 0;
  while (i < count && array_->TestBit(hashes_[i](key))) ++i;
  if (static_cast<int64_t>(i) < false_positive_rate_) return false;
  *code = (i - static_cast<uint32_t>(false_positive_rate_)) /
          static_cast<uint32_t>(misassignment_rate_);
  return true;
}

bool UnaryBloomFilter::Lookup(uint64_t key, uint64_t* code) const {
  // UINT32_MAX leaves the hash count as the only bound on the run.
  return CodeOfRun(UINT32_MAX, key, code);
}

bool UnaryBloomFilter::BoundedLookup(uint64_t key, uint64_t bound,
                                     uint64_t* code) const {
  // The run stops once it can prove code min(max_code, bound). For example, bound 1,
  // misassignment_rate 2 and false_positive_rate 3 give limit 5, hence code (5 - 3) / 2 = 1.
  const uint32_t limit = static_cast<uint32_t>(std::min(max_code_, bound)) *
                             static_cast<uint32_t>(misassignment_rate_) +
                         static_cast<uint32_t>(false_positive_rate_);
  return CodeOfRun(limit, key, code);
}

bool UnaryBloomFilter::Load(approx_map::InputReader* reader, int padding_factor) {
  CHECK(reader != nullptr);
  if (!LoadHeaderArrayAndHashes(reader, padding_factor)) return false;
  if (array_ == nullptr) {
    LOG(WARNING) << "ApproxArray was not initialized.";
    return false;
  }
  // misassignment_rate_ is the divisor in CodeOfRun, so zero is refused, and every hash must
  // address a bit inside the storage.
  if (misassignment_rate_ < 1 || false_positive_rate_ < 0 ||
      !HashesBelow(hashes_.size(), array_->bit_capacity())) {
    LOG(WARNING) << "Invalid unary Bloom filter parameters.";
    return false;
  }
  return true;
}

}  // namespace nlp
