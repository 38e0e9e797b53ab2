// Bloomier filters: a key's code is the XOR of its fingerprint and three
// array elements, masked; codes above max_code mean absent. Subtypes 1 and 2
// take the three slots from three universal hashes; subtypes 3 and 4 derive
// them from one hash (slots within 65,535 of each other), subtype 4 also
// taking the fingerprint from the key's high bits. Loading checks that every
// slot a hash can produce lies inside the array; the one-hash slots that
// fall past its end read as absent.
#ifndef NLP_APPROX_MAP_PUBLIC_BLOOMIER_FILTER_H_
#define NLP_APPROX_MAP_PUBLIC_BLOOMIER_FILTER_H_

#include <memory>

#include "nlp/approx_map/public/one_sided_table.h"

namespace nlp {

class BloomierFilter : public BoundedTable {
 public:
  enum Subtype {
    kBloomierFilter = 1,
    kFastBloomierFilter = 2,
    kFastOneHashBloomierFilter = 3,
    kFastOneHashUseHighBitsBloomierFilter = 4,
  };

  bool Lookup(uint64_t key, uint64_t* code) const override;
  bool IncreaseFalsePositiveRate(int bits) override;
  bool Load(approx_map::InputReader* reader, int padding_factor) override;

  uint64_t fingerprint_mask() const { return fingerprint_mask_; }

 protected:
  bool Finish(uint64_t fp, uint64_t s0, uint64_t s1, uint64_t s2,
              uint64_t* code) const {
    const uint64_t v =
        (fp ^ array_->Get(s0) ^ array_->Get(s1) ^ array_->Get(s2)) & fingerprint_mask_;
    *code = v;
    return v <= max_code_;
  }
  // True when every first slot the hashes can produce lies in the array.
  virtual bool SlotsInsideArray() const;
  // Slots of the one-hash subtypes; false when one lies past the array.
  bool OneHashSlots(uint64_t key, uint64_t* s0, uint64_t* s1, uint64_t* s2) const;

  UniversalHash fingerprint_hash_;
  uint64_t fingerprint_mask_ = 0;
};

class FastBloomierFilter : public BloomierFilter {
 public:
  bool Load(approx_map::InputReader* reader, int padding_factor) override;

 protected:
  const FastApproxVarWidthArray* fast_array_ = nullptr;
};

class FastOneHashBloomierFilter : public FastBloomierFilter {
 public:
  bool Lookup(uint64_t key, uint64_t* code) const override;

 protected:
  bool SlotsInsideArray() const override;
};

class FastOneHashUseHighBitsBloomierFilter : public FastOneHashBloomierFilter {
 public:
  bool Lookup(uint64_t key, uint64_t* code) const override;
  bool Load(approx_map::InputReader* reader, int padding_factor) override;

 private:
  uint32_t max_table_index_bits_ = 0;
};

// An empty filter of the subtype, or null for an unknown subtype.
std::unique_ptr<BloomierFilter> CreateBloomierFilter(int subtype);

}  // namespace nlp

#endif  // NLP_APPROX_MAP_PUBLIC_BLOOMIER_FILTER_H_
