// Feature functions and feature extractors.
//
// A GenericFeatureExtractor parses a FEL model (fel-parser.h) and creates one
// feature function per top-level node from the family registry of
// FeatureFunction<OBJ, ARGS...> (registry.h). Calling order for a user:
//   Parse(fel) -> Setup(context) -> Init(context) -> RequestWorkspaces(registry)
//   per object: WorkspaceSet::Reset(registry), Preprocess(workspaces, object)
//   per focus:  FillFeatures(workspaces, object, focus..., &features)
// Init numbers the feature types of all functions (their bases 0, 1, ...).
//
// Nesting: NestedFeatureFunction creates its children from the family of NES
// in Setup; MetaFeatureFunction also forwards Preprocess; FeatureLocator
// evaluates its children at a focus computed by DER::GetFocus;
// FeatureAddFocusLocator does the same for a function without focus whose
// children take one. A nested function without children fails Setup (ERROR).
//
// Everything is read-only after Init; Evaluate/Compute may run concurrently
// with different workspace sets and feature vectors.
#ifndef NLP_TOVI_COMPONENTS_COMMON_MOBILE_FEL_FEATURE_EXTRACTOR_H_
#define NLP_TOVI_COMPONENTS_COMMON_MOBILE_FEL_FEATURE_EXTRACTOR_H_

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/logging.h"
#include "nlp/tovi/components/common/mobile/fel/feature-types.h"
#include "nlp/tovi/components/common/mobile/fel/fel-parser.h"
#include "nlp/tovi/components/common/mobile/fel/task-context.h"
#include "nlp/tovi/components/common/mobile/fel/workspace.h"
#include "nlp/tovi/components/common/mobile/registry.h"

namespace nlp_tovi {
namespace mobile {

// (type, value) pairs in evaluation order; the types are borrowed from the
// functions, so a vector must not outlive its extractor.
class FeatureVector {
 public:
  void add(FeatureType* type, FeatureValue value) { features_.emplace_back(type, value); }
  int size() const { return static_cast<int>(features_.size()); }
  FeatureType* type(int i) const { return features_[i].first; }
  FeatureValue value(int i) const { return features_[i].second; }
  void clear() { features_.clear(); }
  void reserve(int n) { features_.reserve(n); }

 private:
  std::vector<std::pair<FeatureType*, FeatureValue>> features_;
};

// Index of the first largest score; 0 for an empty vector.
int ArgMax(const std::vector<float>& scores);

class GenericFeatureExtractor;

class GenericFeatureFunction {
 public:
  GenericFeatureFunction() = default;
  virtual ~GenericFeatureFunction() = default;
  GenericFeatureFunction(const GenericFeatureFunction&) = delete;
  GenericFeatureFunction& operator=(const GenericFeatureFunction&) = delete;

  virtual bool Setup(TaskContext* context) { return true; }
  virtual bool Init(TaskContext* context) { return true; }
  virtual void RequestWorkspaces(WorkspaceRegistry* registry) {}
  // Appends the function's types (by default its own type, when set).
  virtual void GetFeatureTypes(std::vector<FeatureType*>* types) const;
  // The own type, else the single type GetFeatureTypes reports, else null.
  virtual FeatureType* GetFeatureType() const;

  // The first descriptor parameter with this name, else the default.
  std::string GetParameter(const std::string& name, const std::string& default_value) const;
  // Bad texts log ERROR and give the default; an empty value gives it quietly.
  int GetIntParameter(const std::string& name, int default_value) const;
  bool GetBoolParameter(const std::string& name, bool default_value) const;

  // The descriptor's ":" name, else [prefix + "."] + ToFEL(descriptor).
  std::string Name() const;
  // What the children get as prefix: [prefix + "."] + NodeToFEL(descriptor).
  std::string NestedPrefix() const;

  // Takes ownership; fatal when a type was set before.
  void set_feature_type(FeatureType* type);
  FeatureType* feature_type() const { return feature_type_.get(); }

  GenericFeatureExtractor* extractor() const { return extractor_; }
  void set_extractor(GenericFeatureExtractor* extractor) { extractor_ = extractor; }
  const FeatureFunctionDescriptor* descriptor() const { return descriptor_; }
  void set_descriptor(const FeatureFunctionDescriptor* descriptor) { descriptor_ = descriptor; }
  const std::string& prefix() const { return prefix_; }
  void set_prefix(const std::string& prefix) { prefix_ = prefix; }
  // The descriptor's positional argument.
  int argument() const { return descriptor_->argument(); }

 private:
  GenericFeatureExtractor* extractor_ = nullptr;
  const FeatureFunctionDescriptor* descriptor_ = nullptr;
  std::unique_ptr<FeatureType> feature_type_;
  std::string prefix_;
};

template <class OBJ, class... ARGS>
class FeatureFunction : public GenericFeatureFunction,
                        public RegisterableClass<FeatureFunction<OBJ, ARGS...>> {
 public:
  using Self = FeatureFunction<OBJ, ARGS...>;

  virtual void Preprocess(WorkspaceSet* workspaces, OBJ* object) const {}

  // Default: Compute, appended with the own type unless it gives -1.
  virtual void Evaluate(const WorkspaceSet& workspaces, const OBJ& object, ARGS... args,
                        FeatureVector* result) const {
    const FeatureValue value = Compute(workspaces, object, args...);
    if (value != -1) result->add(feature_type(), value);
  }

  virtual FeatureValue Compute(const WorkspaceSet& workspaces, const OBJ& object,
                               ARGS... args) const {
    return -1;
  }

  // Creates one function per node of `descriptors` from this family, in
  // order, into `functions`. False (with the registry's ERRORs) at the first
  // unknown name.
  template <class Container>
  static bool CreateFunctions(GenericFeatureExtractor* extractor, const Container& parent,
                              const std::string& prefix,
                              std::vector<std::unique_ptr<Self>>* functions) {
    for (int i = 0; i < parent.feature_size(); ++i) {
      const FeatureFunctionDescriptor& descriptor = parent.feature(i);
      std::unique_ptr<Self> function(Self::Create(descriptor.type().c_str()));
      if (function == nullptr) return false;
      function->set_extractor(extractor);
      function->set_descriptor(&descriptor);
      function->set_prefix(prefix);
      functions->push_back(std::move(function));
    }
    return true;
  }
};

template <class NES, class OBJ, class... ARGS>
class NestedFeatureFunction : public FeatureFunction<OBJ, ARGS...> {
 public:
  // Creates and sets up the children, then AfterNestedSetup.
  bool Setup(TaskContext* context) override {
    if (this->descriptor()->feature_size() == 0) {
      LOG(ERROR) << "Nested features require nested features to be defined: "
                 << this->descriptor()->type();
      return false;
    }
    nested_.clear();
    if (!NES::CreateFunctions(this->extractor(), *this->descriptor(), this->NestedPrefix(),
                              &nested_)) {
      return false;
    }
    for (auto& function : nested_) {
      if (!function->Setup(context)) return false;
    }
    return AfterNestedSetup(context);
  }

  bool Init(TaskContext* context) override {
    for (auto& function : nested_) {
      if (!function->Init(context)) return false;
    }
    return AfterNestedInit(context);
  }

  void GetFeatureTypes(std::vector<FeatureType*>* types) const override {
    CHECK(!this->nested().empty()) << "Nested features require nested features to be defined.";
    for (const auto& function : nested_) function->GetFeatureTypes(types);
  }

  void RequestWorkspaces(WorkspaceRegistry* registry) override {
    for (auto& function : nested_) function->RequestWorkspaces(registry);
  }

  void Preprocess(WorkspaceSet* workspaces, OBJ* object) const override {}

  virtual bool AfterNestedSetup(TaskContext* context) { return true; }
  virtual bool AfterNestedInit(TaskContext* context) { return true; }

  const std::vector<std::unique_ptr<NES>>& nested() const { return nested_; }

 protected:
  std::vector<std::unique_ptr<NES>> nested_;
};

template <class OBJ, class... ARGS>
class MetaFeatureFunction
    : public NestedFeatureFunction<FeatureFunction<OBJ, ARGS...>, OBJ, ARGS...> {
 public:
  void Preprocess(WorkspaceSet* workspaces, OBJ* object) const override {
    for (const auto& function : this->nested_) function->Preprocess(workspaces, object);
  }
};

// DER provides: int GetFocus(const WorkspaceSet&, const OBJ&, int focus) const.
template <class DER, class OBJ, class... ARGS>
class FeatureLocator : public MetaFeatureFunction<OBJ, ARGS...> {
 public:
  void GetFeatureTypes(std::vector<FeatureType*>* types) const override {
    CHECK(this->feature_type() == nullptr) << "FeatureLocators should not have an intrinsic type.";
    MetaFeatureFunction<OBJ, ARGS...>::GetFeatureTypes(types);
  }

  void Evaluate(const WorkspaceSet& workspaces, const OBJ& object, ARGS... args,
                FeatureVector* result) const override {
    const int focus = static_cast<const DER*>(this)->GetFocus(workspaces, object, args...);
    for (const auto& function : this->nested_) {
      function->Evaluate(workspaces, object, focus, result);
    }
  }

  FeatureValue Compute(const WorkspaceSet& workspaces, const OBJ& object,
                       ARGS... args) const override {
    if (this->nested_.empty()) return -1;
    const int focus = static_cast<const DER*>(this)->GetFocus(workspaces, object, args...);
    return this->nested_[0]->Compute(workspaces, object, focus);
  }
};

// A function without focus that computes one for children that take one.
// DER provides: int GetFocus(const WorkspaceSet&, const OBJ&) const.
template <class DER, class OBJ>
class FeatureAddFocusLocator : public NestedFeatureFunction<FeatureFunction<OBJ, int>, OBJ> {
 public:
  void Preprocess(WorkspaceSet* workspaces, OBJ* object) const override {
    for (const auto& function : this->nested_) function->Preprocess(workspaces, object);
  }

  void Evaluate(const WorkspaceSet& workspaces, const OBJ& object,
                FeatureVector* result) const override {
    const int focus = static_cast<const DER*>(this)->GetFocus(workspaces, object);
    for (const auto& function : this->nested_) {
      function->Evaluate(workspaces, object, focus, result);
    }
  }

  FeatureValue Compute(const WorkspaceSet& workspaces, const OBJ& object) const override {
    if (this->nested_.empty()) return -1;
    const int focus = static_cast<const DER*>(this)->GetFocus(workspaces, object);
    return this->nested_[0]->Compute(workspaces, object, focus);
  }
};

class GenericFeatureExtractor {
 public:
  GenericFeatureExtractor() = default;
  virtual ~GenericFeatureExtractor() = default;
  GenericFeatureExtractor(const GenericFeatureExtractor&) = delete;
  GenericFeatureExtractor& operator=(const GenericFeatureExtractor&) = delete;

  // Parses the FEL source and creates the functions. On failure logs ERROR
  // "Error parsing the FEL spec <source>" (after the parser's own line).
  bool Parse(const std::string& source);

  // The types numbered by Init, in order.
  const std::vector<FeatureType*>& feature_types() const { return feature_types_; }
  int feature_types_size() const { return static_cast<int>(feature_types_.size()); }
  const FeatureModel& descriptor() const { return descriptor_; }

  virtual bool InitializeFeatureFunctions() = 0;
  virtual void GetFeatureTypes(std::vector<FeatureType*>* types) const = 0;

 protected:
  // Collects the types and sets their bases; false (ERROR) on a negative
  // domain size.
  bool InitializeFeatureTypes();

  FeatureModel descriptor_;
  std::vector<FeatureType*> feature_types_;
};

template <class OBJ, class... ARGS>
class FeatureExtractor : public GenericFeatureExtractor {
 public:
  using Function = FeatureFunction<OBJ, ARGS...>;

  bool InitializeFeatureFunctions() override {
    functions_.clear();
    return Function::CreateFunctions(this, descriptor_, std::string(), &functions_);
  }

  void GetFeatureTypes(std::vector<FeatureType*>* types) const override {
    for (const auto& function : functions_) function->GetFeatureTypes(types);
  }

  bool Setup(TaskContext* context) {
    for (auto& function : functions_) {
      if (!function->Setup(context)) return false;
    }
    return true;
  }

  bool Init(TaskContext* context) {
    for (auto& function : functions_) {
      if (!function->Init(context)) return false;
    }
    return InitializeFeatureTypes();
  }

  void RequestWorkspaces(WorkspaceRegistry* registry) {
    for (auto& function : functions_) function->RequestWorkspaces(registry);
  }

  void Preprocess(WorkspaceSet* workspaces, OBJ* object) const {
    for (const auto& function : functions_) function->Preprocess(workspaces, object);
  }

  // Appends (does not clear).
  void FillFeatures(const WorkspaceSet& workspaces, const OBJ& object, ARGS... args,
                    FeatureVector* result) const {
    result->reserve(result->size() + feature_types_size());
    for (const auto& function : functions_) {
      function->Evaluate(workspaces, object, args..., result);
    }
  }

  const std::vector<std::unique_ptr<Function>>& functions() const { return functions_; }

 private:
  std::vector<std::unique_ptr<Function>> functions_;
};

}  // namespace mobile
}  // namespace nlp_tovi

#endif  // NLP_TOVI_COMPONENTS_COMMON_MOBILE_FEL_FEATURE_EXTRACTOR_H_
