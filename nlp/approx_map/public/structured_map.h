// Structured approximate maps from sequences of 1..32 unsigned 32-bit ids
// to unsigned 64-bit values. Each length k has its own set of approximate
// tables (key = OfflineNGramHash of the first k ids, forward, or of the last
// k ids taken backwards, reverse) and a value table decoding their codes.
// Plain maps probe lengths independently; affix maps require every shorter
// prefix/suffix to be present; bounded maps also require codes not to grow
// with length. Maps read in place from the loader's buffer and are
// immutable after loading. A malformed file gives null after WARNINGs.
#ifndef NLP_APPROX_MAP_PUBLIC_STRUCTURED_MAP_H_
#define NLP_APPROX_MAP_PUBLIC_STRUCTURED_MAP_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "nlp/approx_map/internal/approx_builder_util_loader.h"
#include "nlp/approx_map/internal/mem_reader.h"
#include "nlp/approx_map/public/approx_params.pb.h"
#include "nlp/approx_map/public/offline_ngram_hash.h"
#include "nlp/approx_map/public/one_sided_table.h"
#include "nlp/approx_map/public/value_table.h"

namespace nlp {

// Process-wide "increase_false_pos_rate" setting: comma-separated fingerprint
// bit counts, one per key length, applied while maps load. Empty by default.
void SetIncreaseFalsePosRate(const std::string& setting);

class StructuredMap {
 public:
  enum Direction { kForward = 0, kReverse = 1 };
  enum ConstraintType { kNone = 0, kAffix = 1, kBounded = 2 };

  virtual ~StructuredMap() = default;

  // Loads a container (header, StructuredParams, body). With `force`, the
  // parameters' constraint type is replaced by `constraint_type` first.
  static std::unique_ptr<StructuredMap> Load(approx_map::InputReader* reader,
                                             int padding_factor, int constraint_type,
                                             bool force);

  // Look-ups of the key ids[0, n) (its last n ids for reverse maps). `ids`
  // holds n ids; `value` receives a decoded value only on success.
  //
  // The value of exactly n ids; false for n outside 1..max_key_len().
  virtual bool Find(const uint32_t* ids, int n, uint64_t* value) const = 0;
  // The longest present key of at most n ids: *nfound is its length. After
  // a miss *nfound is 0 when no length was present, else the length whose
  // code failed to decode; n outside 1..32 is refused and leaves it alone.
  virtual bool FindLongest(const uint32_t* ids, int n, uint64_t* value,
                           int* nfound) const = 0;
  // values[k - 1] receives the value of each present length k; `values` has
  // room for min(n, max_key_len()) values (32 always suffice). *nfound is
  // the longest length found (0 on a miss); n outside 1..32 is refused and
  // leaves it alone.
  virtual bool FindAll(const uint32_t* ids, int n, uint64_t* values,
                       int* nfound) const = 0;
  // Find without probing the short lengths where the map chains lengths
  // (affix maps: 1..min_len, bounded maps: below min_len; plain maps ignore
  // min_len); false when no probed length is left to decode.
  virtual bool FindAtLeast(const uint32_t* ids, int n, int min_len,
                           uint64_t* value) const = 0;
  // FindLongest that needs a match longer than min_len. On a miss *nfound
  // holds how far the probe got (at most min(n, max_key_len())); n outside
  // 1..32 is refused and leaves it alone.
  virtual bool FindLongestAtLeast(const uint32_t* ids, int n, int min_len,
                                  uint64_t* value, int* nfound) const = 0;

  int max_key_len() const { return max_key_len_; }
  const StructuredParams& params() const { return params_; }
  uint64_t seed() const { return seed_; }

 protected:
  explicit StructuredMap(const StructuredParams& params);

  virtual bool Init() = 0;
  bool LoadBody(approx_map::InputReader* reader, int padding_factor);
  bool ApplyIncreaseFalsePosRate();

  // The table of length k (1-based) that `key` selects, or null.
  const ApproxTable* TableFor(int k, uint64_t key) const {
    const ApproxTableSet& set = table_sets_[k - 1];
    if (set.empty()) return nullptr;
    return set[masks_[k - 1] & static_cast<uint32_t>(key)].get();
  }
  bool Present(int k, uint64_t key, uint64_t* code) const {
    const ApproxTable* table = TableFor(k, key);
    return table != nullptr && table->Lookup(key, code);
  }
  // A length without a table set may have no value table either (the file
  // holds one per set); every look-up at that length is a miss.
  bool Decode(int k, uint64_t code, uint64_t* value) const {
    const ValueTable<unsigned long long>* table = value_tables_[k - 1];
    unsigned long long decoded;
    if (table == nullptr || !table->Decode(code, &decoded)) return false;
    *value = decoded;
    return true;
  }

  StructuredParams params_;
  int max_key_len_;
  int num_value_tables_ = 0;
  std::vector<std::unique_ptr<ValueTable<unsigned long long>>> owned_value_tables_;
  std::vector<const ValueTable<unsigned long long>*> value_tables_;
  std::vector<uint32_t> masks_;
  std::vector<ApproxTableSet> table_sets_;
  uint64_t seed_ = 0;
};

// Builds keys of the first (forward) or last (reverse) k ids.
template <bool kIsReverse>
class StructuredIteratorMap : public StructuredMap {
 protected:
  using StructuredMap::StructuredMap;
  bool Init() override {
    hash_ = OfflineNGramHash(seed_);
    return true;
  }
  uint32_t IdAt(const uint32_t* ids, int n, int i) const {
    return kIsReverse ? ids[n - 1 - i] : ids[i];
  }
  uint64_t NextKey(uint64_t key, const uint32_t* ids, int n, int i) const {
    return hash_.Step(key, IdAt(ids, n, i), static_cast<uint32_t>(i));
  }
  // Probes each length from min(n, max_key_len) down to min_len + 1 on its
  // own, without asking shorter keys to be present, and takes the first
  // whose code decodes. On a miss *nfound is min(n, max_key_len, min_len);
  // n outside 1..32 is refused and leaves *nfound alone.
  bool FindLongestIndependently(const uint32_t* ids, int n, int min_len,
                                uint64_t* value, int* nfound) const;

  OfflineNGramHash hash_;
};

template <bool kIsReverse>
class PlainMap : public StructuredIteratorMap<kIsReverse> {
 public:
  explicit PlainMap(const StructuredParams& params)
      : StructuredIteratorMap<kIsReverse>(params) {}
  bool Find(const uint32_t* ids, int n, uint64_t* value) const override;
  bool FindLongest(const uint32_t* ids, int n, uint64_t* value,
                   int* nfound) const override;
  bool FindAll(const uint32_t* ids, int n, uint64_t* values,
               int* nfound) const override;
  bool FindAtLeast(const uint32_t* ids, int n, int min_len,
                   uint64_t* value) const override;
  bool FindLongestAtLeast(const uint32_t* ids, int n, int min_len, uint64_t* value,
                          int* nfound) const override;
};

template <bool kIsReverse>
class AffixMap : public StructuredIteratorMap<kIsReverse> {
 public:
  explicit AffixMap(const StructuredParams& params)
      : StructuredIteratorMap<kIsReverse>(params) {}
  bool Find(const uint32_t* ids, int n, uint64_t* value) const override;
  bool FindLongest(const uint32_t* ids, int n, uint64_t* value,
                   int* nfound) const override;
  bool FindAll(const uint32_t* ids, int n, uint64_t* values,
               int* nfound) const override;
  bool FindAtLeast(const uint32_t* ids, int n, int min_len,
                   uint64_t* value) const override;
  bool FindLongestAtLeast(const uint32_t* ids, int n, int min_len, uint64_t* value,
                          int* nfound) const override;

 protected:
  bool Init() override;
};

template <bool kIsReverse>
class BoundedMap : public StructuredIteratorMap<kIsReverse> {
 public:
  explicit BoundedMap(const StructuredParams& params)
      : StructuredIteratorMap<kIsReverse>(params) {}
  bool Find(const uint32_t* ids, int n, uint64_t* value) const override;
  bool FindLongest(const uint32_t* ids, int n, uint64_t* value,
                   int* nfound) const override;
  bool FindAll(const uint32_t* ids, int n, uint64_t* values,
               int* nfound) const override;
  bool FindAtLeast(const uint32_t* ids, int n, int min_len,
                   uint64_t* value) const override;
  bool FindLongestAtLeast(const uint32_t* ids, int n, int min_len, uint64_t* value,
                          int* nfound) const override;
  virtual bool FindLongestBoundedAtLeast(const uint32_t* ids, int n, int min_len,
                                         uint64_t* value, int* nfound) const;

 protected:
  bool Init() override;

 private:
  bool BoundedPresent(int k, uint64_t key, uint64_t bound, uint64_t* code) const {
    const std::vector<const BoundedTable*>& set = bounded_tables_[k - 1];
    if (set.empty()) return false;
    return set[this->masks_[k - 1] & static_cast<uint32_t>(key)]->BoundedLookup(
        key, bound, code);
  }

  std::vector<std::vector<const BoundedTable*>> bounded_tables_;
};

using ForwardMap = PlainMap<false>;
using ReverseMap = PlainMap<true>;
using PrefixMap = AffixMap<false>;
using SuffixMap = AffixMap<true>;
using BoundedPrefixMap = BoundedMap<false>;
using BoundedSuffixMap = BoundedMap<true>;

}  // namespace nlp

#endif  // NLP_APPROX_MAP_PUBLIC_STRUCTURED_MAP_H_
