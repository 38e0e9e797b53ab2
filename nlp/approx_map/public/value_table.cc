/*
 * Turns a map's codes into 64-bit values and back. An explicit table keeps strictly increasing
 * values and encodes a value as its index; an implicit table keeps a contiguous range and encodes
 * a value as its distance from the minimum. Both write a little-endian header of type word and
 * count before their body, and LoadValueTable reads the type word itself before handing the rest
 * to the matching Load.
 */
#include "nlp/approx_map/public/value_table.h"

#include <algorithm>

#include "base/logging.h"

namespace nlp {
namespace {

// Emits the low sizeof(T) bytes, lowest first; a negative int32 is sign-extended to 64 bits, which
// leaves those bytes unchanged.
template <typename T>
void AppendLittleEndian(std::string* out, T value) {
  uint64_t bits = static_cast<uint64_t>(value);
  for (size_t i = 0; i < sizeof(T); ++i) out->push_back(static_cast<char>(bits >> (8 * i)));
}

}  // namespace

template <typename T>
bool ValueTable<T>::WriteHeader(std::string* out) const {
  if (out == nullptr) {
    LOG(WARNING) << "String uninitialized.";
    return false;
  }
  // An empty table is not written, matching both Load functions, which refuse a count of 0.
  if (num_values_ == 0) {
    LOG(WARNING) << "No values stored.";
    return false;
  }
  AppendLittleEndian<int32_t>(out, value_table_type());
  AppendLittleEndian<uint64_t>(out, num_values_);
  return true;
}

template <typename T>
bool ExplicitValueTable<T>::Encode(T value, uint64_t* code) const {
  // Binary search over the increasing values: with {3, 8, 20}, 8 encodes to 1 and 9 is refused.
  const auto it = std::lower_bound(values_.begin(), values_.end(), value);
  if (it == values_.end() || *it != value) return false;
  *code = static_cast<uint64_t>(it - values_.begin());
  return true;
}

template <typename T>
bool ExplicitValueTable<T>::Write(std::string* out) const {
  if (!this->WriteHeader(out)) return false;
  for (T value : values_) AppendLittleEndian<T>(out, value);
  return true;
}

template <typename T>
bool ExplicitValueTable<T>::Load(approx_map::InputReader* reader, int padding_factor) {
  CHECK(reader != nullptr);
  values_.clear();
  uint64_t num_values = 0;
  if (!reader->Read(&num_values, sizeof(num_values))) {
    LOG(WARNING) << "Failed to read num_values.";
    return false;
  }
  LOG(INFO) << "Loading " << num_values << " values into ValueTable.";
  // The count is read unsigned but tested as signed, so 0 and any count with the top bit set are
  // refused.
  if (static_cast<int64_t>(num_values) <= 0) {
    LOG(WARNING) << "Wrong number of values.";
    return false;
  }
  this->num_values_ = num_values;
  for (uint64_t i = 0; i < num_values; ++i) {
    T value;
    if (!reader->Read(&value, sizeof(value))) {
      LOG(WARNING) << "Failed to read value.";
      return false;
    }
    // Values must strictly increase, so duplicates fail too; Encode's binary search relies on this
    // order.
    if (i > 0 && !(value > values_.back())) {
      LOG(WARNING) << "Values should be increasing.";
      return false;
    }
    values_.push_back(value);
  }
  // 12 bytes of type word and count, then 8 per value, the size of both instantiated value types.
  return approx_map::SkipPadding(reader, padding_factor, 12 + 8 * num_values);
}

template <typename T>
bool ExplicitValueTable<T>::Build(const std::set<T>& values) {
  if (!values_.empty()) {
    LOG(WARNING) << "Already encoded values.";
    return false;
  }
  // A std::set arrives sorted and without duplicates, as Load requires.
  values_.assign(values.begin(), values.end());
  this->num_values_ = values_.size();
  return true;
}

template <typename T>
bool ImplicitValueTable<T>::Encode(T value, uint64_t* code) const {
  // With min 10 and 5 values the max is 14: 12 encodes to 2 and 15 is refused.
  if (this->num_values_ == 0 || value < min_ || value > max_) return false;
  *code = static_cast<uint64_t>(value) - static_cast<uint64_t>(min_);
  return true;
}

template <typename T>
bool ImplicitValueTable<T>::Write(std::string* out) const {
  if (!this->WriteHeader(out)) return false;
  AppendLittleEndian<T>(out, min_);
  return true;
}

template <typename T>
bool ImplicitValueTable<T>::Load(approx_map::InputReader* reader, int padding_factor) {
  CHECK(reader != nullptr);
  uint64_t num_values = 0;
  if (!reader->Read(&num_values, sizeof(num_values))) {
    LOG(WARNING) << "Failed to read number of values.";
    return false;
  }
  if (num_values == 0) {
    LOG(WARNING) << "No values stored.";
    return false;
  }
  T min_value;
  if (!reader->Read(&min_value, sizeof(min_value))) {
    LOG(WARNING) << "Failed to read min value.";
    return false;
  }
  this->num_values_ = num_values;
  min_ = min_value;
  max_ = static_cast<T>(static_cast<uint64_t>(min_value) + num_values - 1);
  // 20 bytes: type word, count and minimum.
  return approx_map::SkipPadding(reader, padding_factor, 20);
}

template <typename T>
bool ImplicitValueTable<T>::Build(const std::set<T>& values) {
  CHECK(this->num_values_ == 0) << "Already encoded values.";
  CHECK(!values.empty()) << "No values to encode.";
  min_ = *values.begin();
  max_ = *values.rbegin();
  // Every value from smallest to largest counts, not only those given: {10, 14} yields 5 values,
  // and 12 then encodes to 2.
  this->num_values_ = static_cast<uint64_t>(max_) - static_cast<uint64_t>(min_) + 1;
  return true;
}

template <typename T>
std::unique_ptr<ValueTable<T>> LoadValueTable(approx_map::InputReader* reader,
                                              int padding_factor) {
  CHECK(reader != nullptr);
  int32_t type = 0;
  if (!reader->Read(&type, sizeof(type))) {
    LOG(WARNING) << "Failed to read value_table_type.";
    LOG(WARNING) << "Failed to initialize ValueTable.";
    return nullptr;
  }
  std::unique_ptr<ValueTable<T>> table;
  // The type word is consumed here, so each Load starts at the count.
  if (type == ValueTable<T>::kExplicit) {
    table = std::make_unique<ExplicitValueTable<T>>();
  } else if (type == ValueTable<T>::kImplicit) {
    table = std::make_unique<ImplicitValueTable<T>>();
  } else {
    // A type word read from a file is outside input: refuse it, do not stop.
    LOG(WARNING) << "Unrecognized ValueTable implementation in file: " << type;
    return nullptr;
  }
  if (!table->Load(reader, padding_factor)) {
    LOG(WARNING) << "Failed to load data in ValueTable.";
    return nullptr;
  }
  return table;
}

template class ExplicitValueTable<long long>;
template class ExplicitValueTable<unsigned long long>;
template class ImplicitValueTable<long long>;
template class ImplicitValueTable<unsigned long long>;
template std::unique_ptr<ValueTable<long long>> LoadValueTable<long long>(
    approx_map::InputReader*, int);
template std::unique_ptr<ValueTable<unsigned long long>>
LoadValueTable<unsigned long long>(approx_map::InputReader*, int);

}  // namespace nlp
