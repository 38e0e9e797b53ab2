/*
 * Defines the preprocessing registrar group, the parsing of a "mode" option value, and the base
 * behaviour of PreprocComponent: language gating, mode and spec names, and Tokenize and Annotate
 * versions that end the process. Each base operation first checks that the component is in its
 * matching mode. A call in the wrong mode therefore reports the mode mismatch rather than the
 * missing implementation.
 */
#include "nlp/preproc/internal/preproc_component.h"

#include "absl/strings/match.h"
#include "base/logging.h"

DEFINE_NLP_COMPONENT_REGISTRAR_GROUP(nlp::PreprocComponent, "nlp::PreprocComponent");

namespace nlp {

bool ParsePreprocMode(absl::string_view value, PreprocMode* mode) {
  if (absl::EqualsIgnoreCase(value, "ANNOTATE")) {
    *mode = PREPROC_ANNOTATE;
  } else if (absl::EqualsIgnoreCase(value, "TOKENIZE")) {
    *mode = PREPROC_TOKENIZE;
  } else {
    return false;
  }
  return true;
}

void PreprocComponent::Tokenize(const ExtendedPreprocOptions& options,
                                std::vector<std::unique_ptr<PreprocSegment>>* segments) {
  // Runs before the FATAL below, so a tokenize call in annotate mode dies with "(0 vs. 1)" and the
  // mode name.
  CHECK_EQ(PREPROC_TOKENIZE, GetMode())
      << "Tokenize method should only be used in PREROC_TOKENIZE mode "
      << "but got " << GetModeName();
  LOG(FATAL) << "You need to provide an implementation for component " << GetName();
}

void PreprocComponent::Annotate(const ExtendedPreprocOptions& options,
                                std::vector<std::unique_ptr<PreprocSegment>>* segments) {
  CHECK_EQ(PREPROC_ANNOTATE, GetMode())
      << "Annotate method should only be used in PREPROC_ANNOTATE mode "
      << "but got " << GetModeName();
  LOG(FATAL) << "You need to provide an implementation for component " << GetName();
}

bool PreprocComponent::IsLanguageActivated(int32_t language) const {
  // An empty set admits every language; once 16 is inserted, only 16 passes.
  return activated_languages_.empty() || activated_languages_.count(language) != 0;
}

std::string PreprocComponent::GetModeName() const {
  switch (mode_) {
    case PREPROC_TOKENIZE:
      return "PREPROC_TOKENIZE";
    case PREPROC_ANNOTATE:
      return "PREPROC_ANNOTATE";
    case PREPROC_ARBITRARY:
      return "PREPROC_ARBITRARY";
  }
  // Reached only for a value outside the enum, such as one cast from 7, since each enumerator
  // returns above.
  LOG(ERROR) << "Unknown mode: " << static_cast<int32_t>(mode_);
  return "";
}

std::string PreprocComponent::GetName() const {
  // Ends the process for a component whose spec_ was never set; the factory sets it before calling
  // Init.
  CHECK(spec_ != nullptr);
  return spec_->GetName();
}

std::string PreprocComponent::GetShortName() const {
  CHECK(spec_ != nullptr);
  return spec_->GetShortName();
}

}  // namespace nlp
