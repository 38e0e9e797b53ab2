// nlp::PreprocComponent: base of every step of the preprocessing pipeline.
//
// A component is created by nlp::PreprocComponentFactory without
// arguments, receives its parsed spec (spec_), then Init(options) once with
// the spec's option text. Init reads the options with
// ParseComponentOptions, sets the mode the component works in, and ends
// the process on an option it does not know. A component keeps no state
// between requests.
//
// Tokenize may replace, add, remove or reorder the (owning) segment
// wrappers it is given; Annotate only adds annotations to the segments its
// (viewing) wrappers show. The base versions end the process.
//
// ValidateOptions is the non-fatal check of an option text read from a
// file: a component whose Init ends the process on some options overrides
// it to report those options instead, so that a dictionary with a bad spec
// fails to load. The base accepts every option text.
#ifndef NLP_PREPROC_INTERNAL_PREPROC_COMPONENT_H_
#define NLP_PREPROC_INTERNAL_PREPROC_COMPONENT_H_

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "nlp/common/public/nlp_component_registrar.h"
#include "nlp/components/component_spec.h"
#include "nlp/preproc/internal/extended_preproc_options.h"
#include "nlp/preproc/internal/preproc_segment.h"

namespace nlp {

enum PreprocMode : int32_t {
  PREPROC_TOKENIZE = 0,
  PREPROC_ANNOTATE = 1,
  // Runs in the mode of the component before it in the pipeline.
  PREPROC_ARBITRARY = 2,
};

// The mode a "mode" option value names: "annotate" or "tokenize", in any
// ASCII case. False for any other value.
bool ParsePreprocMode(absl::string_view value, PreprocMode* mode);

class PreprocComponentFactory;

class PreprocComponent : public RegistrableNLPComponent {
 public:
  PreprocComponent() = default;
  ~PreprocComponent() override = default;

  void Init(const std::string& options) override {}
  virtual void Tokenize(const ExtendedPreprocOptions& options,
                        std::vector<std::unique_ptr<PreprocSegment>>* segments);
  virtual void Annotate(const ExtendedPreprocOptions& options,
                        std::vector<std::unique_ptr<PreprocSegment>>* segments);
  // True when no languages are listed, or when `language` is.
  virtual bool IsLanguageActivated(int32_t language) const;
  // Whether Init would accept `options`; on false *error says why. Called
  // on a fresh instance that has its spec_ but no Init.
  virtual bool ValidateOptions(const std::string& options, std::string* error) const {
    return true;
  }

  void SetMode(const PreprocMode& mode) { mode_ = mode; }
  PreprocMode GetMode() const { return mode_; }
  // "PREPROC_TOKENIZE", "PREPROC_ANNOTATE", "PREPROC_ARBITRARY"; "" (and an
  // ERROR) for another value.
  std::string GetModeName() const;
  std::string GetName() const;
  std::string GetShortName() const;

 protected:
  std::set<int32_t> activated_languages_;
  PreprocMode mode_ = PREPROC_TOKENIZE;
  std::unique_ptr<ComponentSpec> spec_;

 private:
  friend class PreprocComponentFactory;
};

}  // namespace nlp

DECLARE_NLP_COMPONENT_REGISTRAR_GROUP(nlp::PreprocComponent);

// Registers a component type, under its own name, in the preprocessing
// group from a static initialiser: REGISTER_PREPROC_COMPONENT(PreprocB2A);
#define REGISTER_PREPROC_COMPONENT(name)                                                \
  [[maybe_unused]] static const bool lv_preproc_registered_##name = [] {                \
    ::nlp::RegisterNLPComponent("nlp::PreprocComponent", #name,                         \
                                []() -> RegistrableNLPComponent* { return new name; }); \
    return true;                                                                        \
  }()

#endif  // NLP_PREPROC_INTERNAL_PREPROC_COMPONENT_H_
