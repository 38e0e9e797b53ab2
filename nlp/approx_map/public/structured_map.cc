/*
 * Loads a structured approximate map from a container and answers id-sequence look-ups through
 * three families of maps. Load reads the header and parameters, picks one of six classes from
 * direction and constraint type, then LoadBody reads per-length value tables, table sets, masks
 * and the seed before the class's Init and the process-wide false-positive setting run. Every
 * look-up builds its keys incrementally, one NextKey step per id, so the key of length k always
 * costs the k - 1 shorter steps. The families differ in which lengths they probe and in how a miss
 * at one length ends the search.
 */
#include "nlp/approx_map/public/structured_map.h"

#include <algorithm>
#include <cstdlib>

#include "absl/base/const_init.h"
#include "absl/strings/str_split.h"
#include "absl/synchronization/mutex.h"
#include "base/logging.h"
#include "nlp/approx_map/internal/approx_container.h"

namespace nlp {
namespace {

// Starting value of code variables that no probe has written yet; only the affix and bounded
// FindAtLeast can reach Decode with it, when min_len leaves no length probed.
constexpr uint64_t kNoCode = ~uint64_t{0};
// Starting bound for bounded chains: BoundedLookup accepts codes no larger than it, so at the
// first probed length a code equal to kNoCode is refused and every other code passes.
constexpr uint64_t kFirstBound = ~uint64_t{0} - 1;
// Largest n the look-ups accept; it also sizes the key array in FindLongestIndependently.
constexpr int kMaxIds = 32;

// Guards the setting string, which is allocated on the first SetIncreaseFalsePosRate and then
// kept, so every read and write takes this lock.
absl::Mutex setting_mutex(absl::kConstInit);
std::string* increase_false_pos_rate = nullptr;

// Returns a copy taken under the lock; it is empty until SetIncreaseFalsePosRate is first called.
std::string IncreaseFalsePosRate() {
  absl::MutexLock lock(&setting_mutex);
  return increase_false_pos_rate == nullptr ? std::string() : *increase_false_pos_rate;
}

}  // namespace

// Affects only maps loaded after the call: LoadBody applies the setting as its last step, so maps
// already loaded keep their tables as they were.
void SetIncreaseFalsePosRate(const std::string& setting) {
  absl::MutexLock lock(&setting_mutex);
  if (increase_false_pos_rate == nullptr) increase_false_pos_rate = new std::string;
  *increase_false_pos_rate = setting;
}

// max_key_len_ is copied out of the parameters because LoadBody sizes every per-length vector and
// checks the file's counts against it.
StructuredMap::StructuredMap(const StructuredParams& params)
    : params_(params), max_key_len_(params.max_key_len()) {}

// Each failure below logs a WARNING and returns null, with the reader possibly advanced part way
// through the container.
std::unique_ptr<StructuredMap> StructuredMap::Load(approx_map::InputReader* reader,
                                                   int padding_factor,
                                                   int constraint_type, bool force) {
  CHECK(reader != nullptr);
  if (!approx_map::ReadFileCode(reader, padding_factor)) {
    LOG(WARNING) << "This is not an ApproxContainer file.";
    return nullptr;
  }
  StructuredParams params;
  if (!approx_map::ReadParams(reader, padding_factor, &params)) {
    LOG(WARNING) << "Failed to load the StructuredParams.";
    return nullptr;
  }
  if (!approx_map::IsValid(params)) {
    LOG(WARNING) << "Invalid StructuredParams.";
    return nullptr;
  }
  // Forcing happens after IsValid, so a forced constraint_type is not validated; an unknown value
  // still ends in the unrecognized-constraint branch.
  if (force) params.set_constraint_type(constraint_type);
  std::unique_ptr<StructuredMap> map;
  const bool reverse = params.direction() == kReverse;
  if (params.direction() != kForward && !reverse) {
    LOG(WARNING) << "Unrecognized direction.";
  } else if (params.constraint_type() == kNone) {
    if (reverse) map.reset(new ReverseMap(params)); else map.reset(new ForwardMap(params));
  } else if (params.constraint_type() == kAffix) {
    if (reverse) map.reset(new SuffixMap(params)); else map.reset(new PrefixMap(params));
  } else if (params.constraint_type() == kBounded) {
    if (reverse) map.reset(new BoundedSuffixMap(params));
    else map.reset(new BoundedPrefixMap(params));
  } else {
    LOG(WARNING) << "Unrecognized constraint type.";
  }
  if (map == nullptr) {
    LOG(WARNING) << "Failed to initialize StructuredMap.";
    return nullptr;
  }
  // The body is read only once the concrete class exists, because LoadBody ends in that class's
  // virtual Init.
  if (!map->LoadBody(reader, padding_factor)) {
    LOG(WARNING) << "Failed to load data into StructuredMap.";
    return nullptr;
  }
  return map;
}

// Reads two int32 counts, then for each table set its index, its value table when one is due and
// its tables, then the seed, skipping padding after each group.
bool StructuredMap::LoadBody(approx_map::InputReader* reader, int padding_factor) {
  CHECK(reader != nullptr);
  int32_t num_table_sets = 0;
  if (!reader->Read(&num_table_sets, sizeof(num_table_sets))) {
    LOG(WARNING) << "Failed to read num_table_sets.";
    return false;
  }
  if (!reader->Read(&num_value_tables_, sizeof(num_value_tables_))) {
    LOG(WARNING) << "Failed to read num_values_tables.";
    return false;
  }
  // The two four-byte counts make an 8-byte record to pad.
  if (!approx_map::SkipPadding(reader, padding_factor, 8)) return false;
  // These counts come from the file: out of range they fail the load.
  if (num_value_tables_ > max_key_len_) {
    LOG(WARNING) << "We can have at most one value table per key length.";
    return false;
  }
  if (num_value_tables_ < 1) {
    LOG(WARNING) << "We must have at least one value table.";
    return false;
  }
  // Either one value table shared by every length or exactly one per table set; for example three
  // sets with two value tables is refused.
  if (num_value_tables_ != 1 && num_value_tables_ != num_table_sets) {
    LOG(WARNING) << "Wrong number of ValueTables: " << num_value_tables_;
    return false;
  }
  if (num_table_sets < 1 || num_table_sets > max_key_len_) {
    LOG(WARNING) << "Wrong number of table sets: " << num_table_sets;
    return false;
  }
  // Every per-length vector is indexed by length - 1 and sized to max_key_len_, so a length the
  // file omits keeps an empty table set, mask 0 and, with several value tables, a null value
  // table.
  value_tables_.assign(max_key_len_, nullptr);
  masks_.assign(max_key_len_, 0);
  table_sets_.clear();
  table_sets_.resize(max_key_len_);
  int value_tables_read = 0;
  for (int set = 0; set < num_table_sets; ++set) {
    int32_t set_index = 0;
    if (!reader->Read(&set_index, sizeof(set_index))) {
      LOG(WARNING) << "Failed to read set_index.";
      return false;
    }
    if (!approx_map::SkipPadding(reader, padding_factor, 4)) return false;
    // A set that loaded is never empty, so a non-empty slot means the file names the same length
    // twice.
    if (set_index < 0 || set_index >= max_key_len_ || !table_sets_[set_index].empty()) {
      LOG(WARNING) << "Invalid set_index: " << set_index;
      return false;
    }
    // With a single value table it is read with the first set only and pointed to from every
    // length; otherwise each set carries its own.
    if (num_value_tables_ != 1 || set == 0) {
      std::unique_ptr<ValueTable<unsigned long long>> table =
          LoadValueTable<unsigned long long>(reader, padding_factor);
      if (table != nullptr) {
        ++value_tables_read;
        if (num_value_tables_ == 1) {
          value_tables_.assign(max_key_len_, table.get());
        } else {
          value_tables_[set_index] = table.get();
        }
        // value_tables_ holds borrowed pointers; ownership stays here, and the heap-allocated
        // tables keep their addresses as this vector grows.
        owned_value_tables_.push_back(std::move(table));
      }
    }
    // Also catches a value table that failed to load, since its slot is still null in either mode.
    if (value_tables_[set_index] == nullptr) {
      LOG(WARNING) << "Failed to load ValueTable[" << set_index << "]";
      return false;
    }
    // LoadTableSet also fills the mask that TableFor applies to the key to pick a table within the
    // set.
    table_sets_[set_index] = LoadTableSet(reader, padding_factor, &masks_[set_index]);
    if (table_sets_[set_index].empty()) {
      LOG(WARNING) << "Failed to load ApproxTable set " << set_index;
      return false;
    }
  }
  if (value_tables_read != num_value_tables_) {
    LOG(WARNING) << "Read wrong number of ValueTables";
    return false;
  }
  // The seed follows all tables; StructuredIteratorMap::Init builds the key hash from it, so Init
  // must come after this read.
  if (!reader->Read(&seed_, sizeof(seed_))) {
    LOG(WARNING) << "Failed to read seed.";
    return false;
  }
  if (!approx_map::SkipPadding(reader, padding_factor, 8)) return false;
  if (!Init()) {
    LOG(WARNING) << "Failed to initialize implementation.";
    return false;
  }
  // The setting goes last, once Init has checked the table types.
  return ApplyIncreaseFalsePosRate();
}

// Each comma-separated entry is a decimal bit count for one key length, in length order: with
// max_key_len 3, "0,2,4" passes 2 to every table of length 2 and 4 to every table of length 3.
bool StructuredMap::ApplyIncreaseFalsePosRate() {
  const std::string setting = IncreaseFalsePosRate();
  if (setting.empty()) return true;
  std::vector<std::string> pieces = absl::StrSplit(setting, ',');
  // An entry is needed even for a length without tables; its text is then skipped unread.
  if (static_cast<int>(pieces.size()) != max_key_len_) {
    LOG(WARNING) << "Wrong num. of entries for increase_false_pos_rate " << pieces.size()
                 << " v.s. " << max_key_len_;
    return false;
  }
  for (int k = 1; k <= max_key_len_; ++k) {
    if (table_sets_[k - 1].empty()) continue;
    // strtol yields 0 for an entry that is not a number, and the result is passed on unchecked.
    const int bits = static_cast<int>(strtol(pieces[k - 1].c_str(), nullptr, 10));
    LOG(INFO) << "Increasing false_pos_rate for key len " << k << " by " << bits;
    for (auto& table : table_sets_[k - 1]) {
      // A refusal fails the whole load, so Load discards the map with some tables already changed.
      if (!table->IncreaseFalsePositiveRate(bits)) {
        LOG(WARNING) << "Couldn't increase error rate for len. " << k;
        return false;
      }
    }
  }
  return true;
}

// ---- Shared by the iterator maps ------------------------------------------

template <bool R>
bool StructuredIteratorMap<R>::FindLongestIndependently(const uint32_t* ids, int n,
                                                        int min_len, uint64_t* value,
                                                        int* nfound) const {
  // Refuses before touching *nfound; the limit of 32 keeps every key within the keys array.
  if (n < 1 || n > kMaxIds) return false;
  const int length = std::min(n, this->max_key_len_);
  uint64_t keys[kMaxIds];
  uint64_t key = 0;
  // keys[k - 1] is the key of the first (forward) or last (reverse) k ids, each step extending the
  // previous key.
  for (int k = 1; k <= length; ++k) keys[k - 1] = key = this->NextKey(key, ids, n, k - 1);
  // Lengths at or below min_len are not probed, a negative min_len acting as 0; with n 5,
  // max_key_len 4 and min_len 2, lengths 4 and then 3 are probed.
  for (int k = length; k > std::max(min_len, 0); --k) {
    uint64_t code;
    // A length whose code fails to decode is passed over and shorter lengths are still tried.
    if (this->Present(k, keys[k - 1], &code) && this->Decode(k, code, value)) {
      *nfound = k;
      return true;
    }
  }
  *nfound = std::min(length, min_len);
  return false;
}

// ---- Plain maps -----------------------------------------------------------

template <bool R>
bool PlainMap<R>::Find(const uint32_t* ids, int n, uint64_t* value) const {
  // Only length n is probed, so an n above max_key_len_ is refused before any hashing.
  if (n < 1 || n > this->max_key_len_) return false;
  uint64_t key = 0;
  for (int i = 0; i < n; ++i) key = this->NextKey(key, ids, n, i);
  uint64_t code;
  return this->Present(n, key, &code) && this->Decode(n, code, value);
}

template <bool R>
bool PlainMap<R>::FindLongest(const uint32_t* ids, int n, uint64_t* value,
                              int* nfound) const {
  if (n < 1 || n > kMaxIds) return false;
  return FindLongestAtLeast(ids, n, 0, value, nfound);
}

template <bool R>
bool PlainMap<R>::FindAll(const uint32_t* ids, int n, uint64_t* values,
                          int* nfound) const {
  if (n < 1 || n > kMaxIds) return false;
  const int length = std::min(n, this->max_key_len_);
  *nfound = 0;
  uint64_t key = 0;
  // Each length is probed on its own, so values may have gaps: hits at lengths 1 and 3 write
  // values[0] and values[2], leave values[1] as it was and set *nfound to 3.
  for (int k = 1; k <= length; ++k) {
    key = this->NextKey(key, ids, n, k - 1);
    uint64_t code;
    if (this->Present(k, key, &code) && this->Decode(k, code, &values[k - 1])) {
      *nfound = k;
    }
  }
  return *nfound > 0;
}

template <bool R>
bool PlainMap<R>::FindAtLeast(const uint32_t* ids, int n, int min_len,
                              uint64_t* value) const {
  // Plain maps never chain lengths, so min_len has no effect here.
  return Find(ids, n, value);
}

template <bool R>
bool PlainMap<R>::FindLongestAtLeast(const uint32_t* ids, int n, int min_len,
                                     uint64_t* value, int* nfound) const {
  return this->FindLongestIndependently(ids, n, min_len, value, nfound);
}

// ---- Affix maps -----------------------------------------------------------

template <bool R>
bool AffixMap<R>::Init() {
  if (!StructuredIteratorMap<R>::Init()) {
    LOG(WARNING) << "Failed to initialize StructuredIteratorMap data.";
    return false;
  }
  // Affix look-ups treat the first absent shorter key as the end of the search; every table of
  // every length must be a OneSidedTable, whose stored keys always find their code, or the load
  // fails.
  for (const ApproxTableSet& set : this->table_sets_) {
    for (const auto& table : set) {
      if (dynamic_cast<const OneSidedTable*>(table.get()) == nullptr) {
        LOG(WARNING) << "Failed to cast table to OneSidedTable.";
        return false;
      }
    }
  }
  return true;
}

template <bool R>
bool AffixMap<R>::Find(const uint32_t* ids, int n, uint64_t* value) const {
  // With min_len 0 every length from 1 to n must be present.
  return FindAtLeast(ids, n, 0, value);
}

template <bool R>
bool AffixMap<R>::FindLongest(const uint32_t* ids, int n, uint64_t* value,
                              int* nfound) const {
  if (n < 1 || n > kMaxIds) return false;
  return FindLongestAtLeast(ids, n, 0, value, nfound);
}

template <bool R>
bool AffixMap<R>::FindAll(const uint32_t* ids, int n, uint64_t* values,
                          int* nfound) const {
  if (n < 1 || n > kMaxIds) return false;
  const int length = std::min(n, this->max_key_len_);
  *nfound = 0;
  uint64_t key = 0;
  for (int k = 1; k <= length; ++k) {
    key = this->NextKey(key, ids, n, k - 1);
    uint64_t code;
    // Unlike the plain map, the first length that is absent or fails to decode ends the scan, so
    // values[0, *nfound) are all written.
    if (!this->Present(k, key, &code) || !this->Decode(k, code, &values[k - 1])) break;
    *nfound = k;
  }
  return *nfound > 0;
}

template <bool R>
bool AffixMap<R>::FindAtLeast(const uint32_t* ids, int n, int min_len,
                              uint64_t* value) const {
  if (n < 1 || n > this->max_key_len_) return false;
  uint64_t key = 0;
  uint64_t code = kNoCode;
  for (int k = 1; k <= n; ++k) {
    key = this->NextKey(key, ids, n, k - 1);
    // Keys for lengths 1..min_len are still computed because each extends the previous one, but
    // only longer lengths must be present; the last probe leaves length n's code, and with min_len
    // >= n none runs and code keeps kNoCode.
    if (k > min_len && !this->Present(k, key, &code)) return false;
  }
  return this->Decode(n, code, value);
}

template <bool R>
bool AffixMap<R>::FindLongestAtLeast(const uint32_t* ids, int n, int min_len,
                                     uint64_t* value, int* nfound) const {
  if (n < 1 || n > kMaxIds) return false;
  const int length = std::min(n, this->max_key_len_);
  *nfound = 0;
  uint64_t key = 0;
  uint64_t code = kNoCode;
  // Lengths up to min_len count toward *nfound without a probe; the first absent longer length
  // ends the scan. With min_len 2, lengths 3 and 4 present and 5 absent, *nfound is 4 and length
  // 4's code is decoded.
  for (int k = 1; k <= length; ++k) {
    key = this->NextKey(key, ids, n, k - 1);
    if (k > min_len) {
      uint64_t found;
      if (!this->Present(k, key, &found)) break;
      code = found;
    }
    *nfound = k;
  }
  // No length above min_len was present; *nfound is then min(length, min_len), 2 when length 3 is
  // absent in the example above.
  if (*nfound <= min_len) return false;
  return this->Decode(*nfound, code, value);
}

// ---- Bounded maps ---------------------------------------------------------

template <bool R>
bool BoundedMap<R>::Init() {
  if (!StructuredIteratorMap<R>::Init()) {
    LOG(WARNING) << "Failed to initialize StructuredIteratorMap data.";
    return false;
  }
  // bounded_tables_ mirrors table_sets_ with borrowed, already cast pointers so that probes need
  // no dynamic_cast; any table that is not a BoundedTable fails the load.
  bounded_tables_.assign(this->max_key_len_, {});
  for (int k = 0; k < this->max_key_len_; ++k) {
    for (const auto& table : this->table_sets_[k]) {
      const BoundedTable* bounded = dynamic_cast<const BoundedTable*>(table.get());
      if (bounded == nullptr) {
        LOG(WARNING) << "Failed cast to BoundedTable.";
        return false;
      }
      bounded_tables_[k].push_back(bounded);
    }
  }
  return true;
}

template <bool R>
bool BoundedMap<R>::Find(const uint32_t* ids, int n, uint64_t* value) const {
  if (n < 1 || n > this->max_key_len_) return false;
  uint64_t key = 0;
  uint64_t bound = kFirstBound;
  for (int k = 1; k <= n; ++k) {
    key = this->NextKey(key, ids, n, k - 1);
    // Each length's code becomes the bound for the next, so codes may not grow with length: codes
    // 7, 5, 5 pass, while 7 then 9 fails at length 2; the last accepted code is what Decode
    // receives.
    if (!BoundedPresent(k, key, bound, &bound)) return false;
  }
  return this->Decode(n, bound, value);
}

template <bool R>
bool BoundedMap<R>::FindLongest(const uint32_t* ids, int n, uint64_t* value,
                                int* nfound) const {
  if (n < 1 || n > kMaxIds) return false;
  const int length = std::min(n, this->max_key_len_);
  *nfound = 0;
  uint64_t key = 0;
  uint64_t bound = kFirstBound;
  for (int k = 1; k <= length; ++k) {
    key = this->NextKey(key, ids, n, k - 1);
    uint64_t code;
    // The separate code variable keeps a refused probe from overwriting the bound that Decode
    // uses; a decode failure returns false with *nfound already set.
    if (!BoundedPresent(k, key, bound, &code)) break;
    bound = code;
    *nfound = k;
  }
  if (*nfound == 0) return false;
  return this->Decode(*nfound, bound, value);
}

template <bool R>
bool BoundedMap<R>::FindAll(const uint32_t* ids, int n, uint64_t* values,
                            int* nfound) const {
  if (n < 1 || n > kMaxIds) return false;
  const int length = std::min(n, this->max_key_len_);
  *nfound = 0;
  uint64_t key = 0;
  uint64_t bound = kFirstBound;
  for (int k = 1; k <= length; ++k) {
    key = this->NextKey(key, ids, n, k - 1);
    uint64_t code;
    // A length that exceeds the bound or fails to decode ends the scan, so values[0, *nfound) are
    // all written and each came from a code no larger than the one before.
    if (!BoundedPresent(k, key, bound, &code) || !this->Decode(k, code, &values[k - 1])) {
      break;
    }
    bound = code;
    *nfound = k;
  }
  return *nfound > 0;
}

template <bool R>
bool BoundedMap<R>::FindAtLeast(const uint32_t* ids, int n, int min_len,
                                uint64_t* value) const {
  if (n < 1 || n > this->max_key_len_) return false;
  uint64_t key = 0;
  uint64_t bound = kFirstBound;
  uint64_t code = kNoCode;
  for (int k = 1; k <= n; ++k) {
    key = this->NextKey(key, ids, n, k - 1);
    // Unlike the affix map, min_len itself is probed and only shorter lengths are skipped; the
    // bound chain starts at the first probed length, and with min_len above n nothing is probed
    // and code keeps kNoCode.
    if (k < min_len) continue;
    if (!BoundedPresent(k, key, bound, &code)) return false;
    bound = code;
  }
  return this->Decode(n, code, value);
}

template <bool R>
bool BoundedMap<R>::FindLongestAtLeast(const uint32_t* ids, int n, int min_len,
                                       uint64_t* value, int* nfound) const {
  // Lengths are probed independently here, so no bound applies; FindLongestBoundedAtLeast is the
  // chained form.
  return this->FindLongestIndependently(ids, n, min_len, value, nfound);
}

template <bool R>
bool BoundedMap<R>::FindLongestBoundedAtLeast(const uint32_t* ids, int n, int min_len,
                                              uint64_t* value, int* nfound) const {
  if (n < 1 || n > kMaxIds) return false;
  const int length = std::min(n, this->max_key_len_);
  *nfound = 0;
  uint64_t key = 0;
  uint64_t bound = kFirstBound;
  uint64_t code = kNoCode;
  for (int k = 1; k <= length; ++k) {
    key = this->NextKey(key, ids, n, k - 1);
    // Probing starts at min_len itself while a match must be longer than min_len: with min_len 2
    // and n 4, a refusal at length 2 leaves *nfound 1 and the call fails; if 2 and 3 pass and 4 is
    // refused, length 3's code is decoded with *nfound 3.
    if (k >= min_len) {
      // A refused probe may still write its code: keep the last accepted one.
      uint64_t found;
      if (!BoundedPresent(k, key, bound, &found)) break;
      code = bound = found;
    }
    *nfound = k;
  }
  if (*nfound <= min_len) return false;
  return this->Decode(*nfound, code, value);
}

// The member templates are defined only in this file, so the six classes Load creates are
// instantiated here.
template class PlainMap<false>;
template class PlainMap<true>;
template class AffixMap<false>;
template class AffixMap<true>;
template class BoundedMap<false>;
template class BoundedMap<true>;

}  // namespace nlp
