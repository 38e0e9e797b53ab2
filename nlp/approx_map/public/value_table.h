// Value tables turn the small codes of approximate tables into stored values
// and back. An explicit table lists strictly increasing values (code =
// position); an implicit table covers min .. min + num_values - 1. T is
// long long or unsigned long long; comparisons follow T's signedness.
#ifndef NLP_APPROX_MAP_PUBLIC_VALUE_TABLE_H_
#define NLP_APPROX_MAP_PUBLIC_VALUE_TABLE_H_

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "nlp/approx_map/internal/mem_reader.h"

namespace nlp {

template <typename T>
class ValueTable {
 public:
  enum Type { kExplicit = 1, kImplicit = 2 };
  virtual ~ValueTable() = default;
  virtual bool Decode(uint64_t code, T* value) const = 0;
  virtual bool Encode(T value, uint64_t* code) const = 0;
  // Appends the table in file format, without padding.
  virtual bool Write(std::string* out) const = 0;
  virtual int value_table_type() const = 0;
  virtual uint64_t SizeInBytes() const = 0;
  virtual bool Load(approx_map::InputReader* reader, int padding_factor) = 0;
  virtual bool Build(const std::set<T>& values) = 0;

  uint64_t num_values() const { return num_values_; }

 protected:
  // Refuses a null `out` or an empty table; otherwise appends the type word
  // and the value count that every kind of table starts with.
  bool WriteHeader(std::string* out) const;

  uint64_t num_values_ = 0;
};

template <typename T>
class ExplicitValueTable : public ValueTable<T> {
 public:
  bool Decode(uint64_t code, T* value) const override {
    if (code >= this->num_values_) return false;
    *value = values_[code];
    return true;
  }
  bool Encode(T value, uint64_t* code) const override;
  bool Write(std::string* out) const override;
  int value_table_type() const override { return ValueTable<T>::kExplicit; }
  uint64_t SizeInBytes() const override { return 8 * this->num_values_; }
  bool Load(approx_map::InputReader* reader, int padding_factor) override;
  bool Build(const std::set<T>& values) override;

 private:
  // Strictly increasing, so Encode finds a code by binary search.
  std::vector<T> values_;
};

template <typename T>
class ImplicitValueTable : public ValueTable<T> {
 public:
  bool Decode(uint64_t code, T* value) const override {
    if (code >= this->num_values_) return false;
    *value = static_cast<T>(static_cast<uint64_t>(min_) + code);
    return true;
  }
  bool Encode(T value, uint64_t* code) const override;
  bool Write(std::string* out) const override;
  int value_table_type() const override { return ValueTable<T>::kImplicit; }
  uint64_t SizeInBytes() const override { return 16; }
  bool Load(approx_map::InputReader* reader, int padding_factor) override;
  bool Build(const std::set<T>& values) override;

 private:
  T min_ = 0;
  T max_ = 0;
};

// Reads the type word and the table; null after a WARNING when the table
// does not load (an unknown type word included).
template <typename T>
std::unique_ptr<ValueTable<T>> LoadValueTable(approx_map::InputReader* reader,
                                              int padding_factor);

}  // namespace nlp

#endif  // NLP_APPROX_MAP_PUBLIC_VALUE_TABLE_H_
