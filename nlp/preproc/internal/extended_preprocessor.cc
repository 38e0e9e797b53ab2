#include "nlp/preproc/internal/extended_preprocessor.h"

#include <set>
#include <utility>

#include "absl/strings/str_cat.h"
#include "absl/strings/str_format.h"
#include "absl/strings/str_split.h"
#include "base/log_escape.h"
#include "base/logging.h"
#include "nlp/components/component_utilities.h"
#include "nlp/preproc/internal/preproc_segment.h"
#include "nlp/preproc/internal/preproc_utilities.h"

namespace {

// "(short name, address)" entries of the known components, at most 100.
std::string ListComponents(const std::map<std::string, nlp::PreprocComponent*>& components) {
  // Stops after 100 entries and adds " ..." to keep the error line bounded; entries come in
  // short-name order.
  std::string listed;
  int count = 0;
  for (const auto& [id, component] : components) {
    if (count == 100) {
      listed.append(" ...");
      break;
    }
    if (count > 0) listed.push_back(' ');
    absl::StrAppend(&listed, "(", id, ", ", absl::StrFormat("%p", component), ")");
    ++count;
  }
  return listed;
}

// Runs an annotating component over views of the caller's segments.
void RunAnnotate(nlp::PreprocComponent* component, const ExtendedPreprocOptions& options,
                 std::vector<nlp::Segment>* segments) {
  // The wrappers are built from the addresses of the caller's segments, and nothing is swapped
  // back afterwards.
  std::vector<std::unique_ptr<PreprocSegment>> views;
  views.reserve(segments->size());
  for (nlp::Segment& segment : *segments) {
    views.push_back(std::make_unique<PreprocSegment>(&segment, PreprocSegment::kView));
  }
  component->Annotate(options, &views);
}

// Runs a tokenizing component over segments it owns while it runs, then
// hands the resulting segments back to the caller. When an exception
// unwinds, the segments moved out so far are freed with `owned`.
void RunTokenize(nlp::PreprocComponent* component, const ExtendedPreprocOptions& options,
                 std::vector<nlp::Segment>* segments) {
  std::vector<std::unique_ptr<PreprocSegment>> owned;
  owned.reserve(segments->size());
  // Each caller segment's content is swapped into a new wrapper, so the component works on its own
  // wrappers.
  for (nlp::Segment& segment : *segments) {
    owned.push_back(PreprocSegment::New());
    owned.back()->segment()->Swap(&segment);
  }
  component->Tokenize(options, &owned);
  // Sized after the call, because the component gets the vector itself and may add or remove
  // wrappers, for example to split a segment.
  std::vector<nlp::Segment> result(owned.size());
  for (size_t i = 0; i < owned.size(); ++i) {
    // A null wrapper or one without a segment ends the process.
    CHECK(owned[i] != nullptr && owned[i]->segment() != nullptr)
        << "Component " << component->GetName() << " left a wrapper without a segment";
    result[i].Swap(owned[i]->segment());
  }
  owned.clear();
  // Replaces every caller segment, including those there before this run.
  segments->swap(result);
}

}  // namespace

// A set removes duplicate specs and sorts them; when two specs share a short name, the later one
// in the set overwrites the earlier map entry.
ExtendedPreprocessor::ExtendedPreprocessor(const std::string& spec_list,
                                           const std::string& service_address)
    : factory_(std::make_unique<nlp::PreprocComponentFactory>()) {
  if (!service_address.empty()) LOG(FATAL) << "No preproc service support for mobile devices.";
  LOG(INFO) << "Do in-memory preprocessing";
  std::set<std::string> specs;
  SplitComponentSpecs(spec_list, &specs);
  component_by_id_.clear();
  for (const std::string& spec : specs) {
    nlp::PreprocComponent* component = factory_->CreateComponent(spec);
    component_by_id_[component->GetShortName()] = component;
    LOG(INFO) << "registered preproc component: " << base::EscapeForLog(component->GetName());
  }
}

// The factory is released first, then the map of component pointers is cleared.
ExtendedPreprocessor::~ExtendedPreprocessor() {
  factory_.reset();
  component_by_id_.clear();
}

// Checks run in order (service address, splitting, validation by a separate factory), and the
// pipeline is built only after all three pass.
std::unique_ptr<ExtendedPreprocessor> ExtendedPreprocessor::Create(
    const std::string& spec_list, const std::string& service_address, std::string* error) {
  CHECK(error != nullptr);
  if (!service_address.empty()) {
    *error = "No preproc service support for mobile devices.";
    return nullptr;
  }
  std::set<std::string> specs;
  if (!SplitComponentSpecs(spec_list, &specs, error)) return nullptr;
  nlp::PreprocComponentFactory checker;
  if (!checker.ValidateSpecs(specs, error)) return nullptr;
  return std::make_unique<ExtendedPreprocessor>(spec_list, service_address);
}

bool ExtendedPreprocessor::Preprocess(const ExtendedPreprocOptions& options,
                                      absl::string_view todo, absl::string_view text,
                                      std::vector<nlp::Segment>* segments) {
  // The new segments are appended, so segments already in *segments also go through the
  // components.
  PreprocUtilities::TextToSegments(text, segments, options.ignore_user_input);
  VLOG(1) << "Use in-memory service";
  // Starting from tokenize, an arbitrary-mode component at the head of the list runs as a
  // tokenizer.
  nlp::PreprocMode previous_mode = nlp::PREPROC_TOKENIZE;
  bool first = true;
  for (absl::string_view id : absl::StrSplit(todo, ':')) {
    auto it = component_by_id_.find(std::string(id));
    if (it == component_by_id_.end()) {
      LOG(ERROR) << "List of known components: " << ListComponents(component_by_id_);
      LOG(ERROR) << "Could not find component with ID: " << base::EscapeForLog(id);
      // The segments stay as the components run so far left them.
      return false;
    }
    nlp::PreprocComponent* component = it->second;
    const nlp::PreprocMode mode = component->GetMode();
    if (!first && mode == nlp::PREPROC_TOKENIZE && previous_mode == nlp::PREPROC_ANNOTATE) {
      LOG(ERROR) << "Wrong order of components in: " << base::EscapeForLog(todo)
                 << " for component " << base::EscapeForLog(component->GetName());
      return false;
    }
    first = false;
    // Arbitrary components do not change previous_mode, so "ann:arb:tok" still fails at tok, and
    // in "tok:ann:arb" the last one annotates.
    if (mode != nlp::PREPROC_ARBITRARY) previous_mode = mode;
    const nlp::PreprocMode effective = mode == nlp::PREPROC_ARBITRARY ? previous_mode : mode;
    if (effective == nlp::PREPROC_ANNOTATE) {
      RunAnnotate(component, options, segments);
    } else if (effective == nlp::PREPROC_TOKENIZE) {
      RunTokenize(component, options, segments);
    } else {
      // Any mode other than the three ends the process.
      LOG(FATAL) << "Unknown processing mode: " << component->GetModeName();
    }
    VLOG(2) << "Output of EPP component " << id << ":";
  }
  // Runs once after all components, over every segment in *segments.
  for (nlp::Segment& segment : *segments) {
    for (nlp::Token& token : *segment.mutable_tokens()) {
      token.set_output_text(PreprocUtilities::GetTokenOutputText(token));
    }
  }
  return true;
}
