/*
 * Names the values of each feature type: numbers in decimal, bytes as one character or "<NULL>",
 * two-valued features by given names, and a root value layered over another type.
 */
#include "nlp/tovi/components/common/mobile/fel/feature-types.h"

#include "absl/strings/match.h"

namespace nlp_tovi {
namespace mobile {

FeatureType::FeatureType(const std::string& name)
    : name_(name), is_continuous_(absl::StrContains(name, "continuous")) {}

NumericFeatureType::NumericFeatureType(const std::string& name, int64_t size)
    : FeatureType(name), size_(size) {}

std::string NumericFeatureType::GetFeatureValueName(FeatureValue value) const {
  return value < 0 ? std::string() : std::to_string(value);
}

std::string ByteFeatureType::GetFeatureValueName(FeatureValue value) const {
  if (value == kNullValue) return "<NULL>";
  // Only the low byte is kept, so 0x141 and 0x41 get the same name.
  return std::string(1, static_cast<char>(value & 0xFF));
}

BinaryFeatureType::BinaryFeatureType(const std::string& name, const std::string& off,
                                     const std::string& on)
    : FeatureType(name), off_(off), on_(on) {}

std::string BinaryFeatureType::GetFeatureValueName(FeatureValue value) const {
  if (value == 0) return off_;
  if (value == 1) return on_;
  return std::string();
}

RootFeatureType::RootFeatureType(const std::string& name, const FeatureType& wrapped_type,
                                 FeatureValue root_value)
    : FeatureType(name), wrapped_type_(wrapped_type), root_value_(root_value) {}

std::string RootFeatureType::GetFeatureValueName(FeatureValue value) const {
  // The root value is checked before delegating, so it takes precedence even when the wrapped type
  // also has a name for it.
  if (value == root_value_) return "<ROOT>";
  return wrapped_type_.GetFeatureValueName(value);
}

}  // namespace mobile
}  // namespace nlp_tovi
