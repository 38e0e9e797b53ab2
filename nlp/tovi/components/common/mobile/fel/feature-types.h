// Feature types: the value domain of a feature function. A type has a name,
// a base (its index among the types of one extractor, set by the extractor's
// Init) and a domain size. A type whose name contains "continuous" packs an
// int32 id in the low half of each value and a float32 weight in the high
// half.
#ifndef NLP_TOVI_COMPONENTS_COMMON_MOBILE_FEL_FEATURE_TYPES_H_
#define NLP_TOVI_COMPONENTS_COMMON_MOBILE_FEL_FEATURE_TYPES_H_

#include <cstdint>
#include <string>

namespace nlp_tovi {
namespace mobile {

// -1 from Compute means "no value"; for continuous types see above.
using FeatureValue = int64_t;

class FeatureType {
 public:
  explicit FeatureType(const std::string& name);
  virtual ~FeatureType() = default;
  FeatureType(const FeatureType&) = delete;
  FeatureType& operator=(const FeatureType&) = delete;

  virtual std::string GetFeatureValueName(FeatureValue value) const = 0;
  virtual int64_t GetDomainSize() const = 0;

  const std::string& name() const { return name_; }
  int64_t base() const { return base_; }
  void set_base(int64_t base) { base_ = base; }
  bool is_continuous() const { return is_continuous_; }

 private:
  std::string name_;
  int64_t base_ = 0;
  bool is_continuous_;
};

// Values 0 .. size-1, named in decimal; negative values have no name.
class NumericFeatureType : public FeatureType {
 public:
  NumericFeatureType(const std::string& name, int64_t size);
  std::string GetFeatureValueName(FeatureValue value) const override;
  int64_t GetDomainSize() const override { return size_; }

 private:
  int64_t size_;
};

// One byte (0..255) or 256, "<NULL>".
class ByteFeatureType : public FeatureType {
 public:
  static constexpr FeatureValue kNullValue = 256;
  explicit ByteFeatureType(const std::string& name) : FeatureType(name) {}
  std::string GetFeatureValueName(FeatureValue value) const override;
  int64_t GetDomainSize() const override { return 257; }
};

// Two values with given names; other values have no name.
class BinaryFeatureType : public FeatureType {
 public:
  BinaryFeatureType(const std::string& name, const std::string& off, const std::string& on);
  std::string GetFeatureValueName(FeatureValue value) const override;
  int64_t GetDomainSize() const override { return 2; }

 private:
  std::string off_;
  std::string on_;
};

// A wrapped type (borrowed; it must outlive this one) plus one root value,
// named "<ROOT>".
class RootFeatureType : public FeatureType {
 public:
  RootFeatureType(const std::string& name, const FeatureType& wrapped_type,
                  FeatureValue root_value);
  std::string GetFeatureValueName(FeatureValue value) const override;
  int64_t GetDomainSize() const override { return wrapped_type_.GetDomainSize() + 1; }

 private:
  const FeatureType& wrapped_type_;
  FeatureValue root_value_;
};

}  // namespace mobile
}  // namespace nlp_tovi

#endif  // NLP_TOVI_COMPONENTS_COMMON_MOBILE_FEL_FEATURE_TYPES_H_
