/*
 * Implements the non-template parts of feature extraction: parameter lookup and naming for feature
 * functions, and the extractor's parse step and type numbering. Parse fills the model, and the
 * subclass then creates functions that point into it. After the functions' Init,
 * InitializeFeatureTypes walks their types in order and gives each its index as base.
 */
#include "nlp/tovi/components/common/mobile/fel/feature-extractor.h"

#include "nlp/tovi/components/common/mobile/fel/task-spec-utils.h"

namespace nlp_tovi {
namespace mobile {

int ArgMax(const std::vector<float>& scores) {
  int best = 0;
  // Index 0 starts as the best, so an empty or one-element vector gives 0. The strict comparison
  // keeps the first of equal maxima, e.g. {1, 3, 3, 2} gives 1.
  for (int i = 1; i < static_cast<int>(scores.size()); ++i) {
    if (scores[i] > scores[best]) best = i;
  }
  return best;
}

void GenericFeatureFunction::GetFeatureTypes(std::vector<FeatureType*>* types) const {
  if (feature_type_ != nullptr) types->push_back(feature_type_.get());
}

FeatureType* GenericFeatureFunction::GetFeatureType() const {
  if (feature_type_ != nullptr) return feature_type_.get();
  // With no own type, the virtual GetFeatureTypes is asked, so a nested function reports its
  // children's types. Exactly one type is returned; none or several give null.
  std::vector<FeatureType*> types;
  GetFeatureTypes(&types);
  return types.size() == 1 ? types[0] : nullptr;
}

std::string GenericFeatureFunction::GetParameter(const std::string& name,
                                                 const std::string& default_value) const {
  for (const Parameter& parameter : descriptor_->parameter()) {
    if (parameter.name == name) return parameter.value;
  }
  return default_value;
}

int GenericFeatureFunction::GetIntParameter(const std::string& name, int default_value) const {
  const std::string value = GetParameter(name, "");
  // An empty or absent value returns the default without logging; only non-empty text that fails
  // to parse is logged.
  if (value.empty()) return default_value;
  int32_t parsed = 0;
  if (!ParseInt32(value.c_str(), &parsed)) {
    LOG(ERROR) << "Unable to parse '" << TextForLog(value) << "' as int for parameter " << name;
    return default_value;
  }
  return parsed;
}

bool GenericFeatureFunction::GetBoolParameter(const std::string& name, bool default_value) const {
  const std::string value = GetParameter(name, "");
  if (value.empty()) return default_value;
  if (value == "true") return true;
  if (value == "false") return false;
  LOG(ERROR) << "Illegal value '" << TextForLog(value) << "' for bool parameter " << name;
  return default_value;
}

std::string GenericFeatureFunction::Name() const {
  // A descriptor name set with ":" replaces the whole generated name, prefix included.
  if (!descriptor_->name().empty()) return descriptor_->name();
  std::string name;
  if (!prefix_.empty()) name = prefix_ + ".";
  ToFEL(*descriptor_, &name);
  return name;
}

std::string GenericFeatureFunction::NestedPrefix() const {
  std::string prefix;
  if (!prefix_.empty()) prefix = prefix_ + ".";
  NodeToFEL(*descriptor_, &prefix);
  return prefix;
}

void GenericFeatureFunction::set_feature_type(FeatureType* type) {
  CHECK(feature_type_ == nullptr);
  feature_type_.reset(type);
}

bool GenericFeatureExtractor::Parse(const std::string& source) {
  FELParser parser;
  if (!parser.Parse(source, &descriptor_)) {
    LOG(ERROR) << "Error parsing the FEL spec " << TextForLog(source);
    return false;
  }
  // Functions are created only after a successful parse, because each keeps a pointer to its node
  // in descriptor_.
  return InitializeFeatureFunctions();
}

bool GenericFeatureExtractor::InitializeFeatureTypes() {
  // Cleared first, so a repeated Init renumbers instead of appending duplicates.
  feature_types_.clear();
  GetFeatureTypes(&feature_types_);
  for (size_t i = 0; i < feature_types_.size(); ++i) {
    FeatureType* type = feature_types_[i];
    // The base is the type's position, not a running sum of domain sizes: types of sizes 10 and
    // 257 get bases 0 and 1. It is set before the size check.
    type->set_base(static_cast<int64_t>(i));
    const int64_t size = type->GetDomainSize();
    if (size < 0) {
      LOG(ERROR) << "Illegal domain size for feature " << TextForLog(type->name()) << ": "
                 << static_cast<double>(size);
      return false;
    }
  }
  return true;
}

}  // namespace mobile
}  // namespace nlp_tovi
