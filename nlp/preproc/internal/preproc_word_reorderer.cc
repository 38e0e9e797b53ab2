/*
 * Implements PreprocWordReorderer: option text is parsed into Settings, Init builds a
 * WordReordering from the nested spec through a process-wide or an owned factory, and Annotate
 * asks it for a token order per segment and writes each token's new position as a
 * REORDERED_POSITION label. ParseSettings is shared by Init, which ends the process on its error,
 * and ValidateOptions, which returns the error. Init has to run before Annotate, since Annotate
 * calls through reorderer_.
 */
#include "nlp/preproc/internal/preproc_word_reorderer.h"

#include "absl/strings/ascii.h"
#include "absl/strings/numbers.h"
#include "absl/strings/str_cat.h"
#include "base/logging.h"
#include "nlp/components/component_utilities.h"
#include "nlp/preproc/internal/loggable_text.h"
#include "nlp/preproc/internal/preproc_utilities.h"
#include "nlp/preproc/word_reordering/mobile_sort_reordering.h"

namespace nlp {
namespace {

// Registers the creator during static initialisation; the lambda's result only gives the call a
// place to run.
const bool kRegistered = [] {
  RegisterNLPComponent("nlp::PreprocComponent", "PreprocWordReorderer",
                       []() -> RegistrableNLPComponent* { return new PreprocWordReorderer; });
  return true;
}();

// True when every byte is ASCII whitespace, and also for empty text; the cast keeps bytes above
// 0x7F from reaching ascii_isspace as negative chars.
bool IsBlank(absl::string_view text) {
  for (char c : text) {
    if (!absl::ascii_isspace(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

}  // namespace

PreprocWordReorderer::PreprocWordReorderer() = default;
PreprocWordReorderer::~PreprocWordReorderer() = default;

// A repeated key overwrites the earlier value, and any key other than the three ends parsing with
// an error. nbest is checked after the loop, so the default 1 passes and "nbest=0" fails wherever
// it appears; the error texts carry the "Check failed" wording that the tests match.
bool PreprocWordReorderer::ParseSettings(const std::string& options, Settings* settings,
                                         std::string* error) {
  ComponentOptionPairs pairs;
  if (!ParseComponentOptions(options, &pairs, error)) return false;
  for (const auto& [key, value] : pairs) {
    if (key == "spec") {
      settings->spec = value;
    } else if (key == "nbest") {
      if (!absl::SimpleAtoi(value, &settings->nbest)) {
        *error = absl::StrCat("Check failed: strings::safe_strto32(value, &nbest_) ",
                              LoggableText(value));
        return false;
      }
    } else if (key == "use_singleton_factory") {
      if (!absl::SimpleAtob(value, &settings->use_singleton_factory)) {
        *error = absl::StrCat(
            "Check failed: strings::safe_strtob(value, &use_singleton_factory) ",
            LoggableText(value));
        return false;
      }
    } else {
      *error = absl::StrCat("Unknown option \"", LoggableText(key), "\"");
      return false;
    }
  }
  if (settings->nbest <= 0) {
    *error = "Check failed: nbest_ > 0";
    return false;
  }
  return true;
}

// Fields are reset before parsing, so a repeated Init starts from defaults and drops any factory
// that an earlier call owned.
void PreprocWordReorderer::Init(const std::string& options) {
  SetMode(PREPROC_ANNOTATE);
  reorderer_ = nullptr;
  nbest_ = 1;
  owned_factory_.reset();
  Settings settings;
  std::string error;
  if (!ParseSettings(options, &settings, &error)) LOG(FATAL) << error;
  nbest_ = settings.nbest;
  WordReorderingFactory* factory = nullptr;
  if (settings.use_singleton_factory) {
    VLOG(1) << "Using singleton WordReorderingFactory";
    factory = WordReorderingFactory::Process();
  } else {
    VLOG(1) << "Using owned WordReorderingFactory";
    owned_factory_ = std::make_unique<WordReorderingFactory>();
    factory = owned_factory_.get();
  }
  // A factory hands back the component it already made under the same name (see the factory test),
  // which is why an owned factory keeps one reorderer's model from being reused by another.
  reorderer_ = factory->CreateComponent(settings.spec);
  CHECK(nullptr != reorderer_) << "Spec: " << SpecForLogging(settings.spec);
}

// Makes the same checks as Init but creates nothing: it parses the nested spec, requires a known
// type, and for MobileSortReordering runs the model-option parser with true, under which the tests
// show that a raw-valued option accepted with false is refused.
bool PreprocWordReorderer::ValidateOptions(const std::string& options, std::string* error) const {
  Settings settings;
  if (!ParseSettings(options, &settings, error)) return false;
  std::unique_ptr<ComponentSpec> nested = ComponentSpec::Parse(settings.spec, error);
  if (nested == nullptr) return false;
  if (!WordReorderingFactory::IsKnownType(nested->GetName())) {
    *error = absl::StrCat("Failed to create WordReordering with spec '",
                          SpecForLogging(settings.spec), "'");
    return false;
  }
  if (nested->GetName() == "MobileSortReordering") {
    std::vector<std::pair<std::string, std::string>> model_options;
    return MobileSortReordering::ParseModelOptions(nested->GetOptions(), true, &model_options,
                                                   error);
  }
  return true;
}

void PreprocWordReorderer::Annotate(const ExtendedPreprocOptions& options,
                                    std::vector<std::unique_ptr<PreprocSegment>>* segments) {
  for (const std::unique_ptr<PreprocSegment>& segment : *segments) {
    // Segments whose joined tokens are empty or all whitespace get no annotation at all.
    const std::string text = JoinPreprocSegmentTokens(*segment);
    if (text.empty() || IsBlank(text)) continue;
    std::vector<std::vector<int32_t>> orders;
    std::vector<int64_t> values;
    // Only orders[0] is used; an empty result ends the process.
    reorderer_->Reorder(nbest_, *segment, &orders, &values);
    CHECK(!orders.empty());
    const std::vector<int32_t>& order = orders[0];
    // order[j] is the original index of the token placed at j, and inverse maps each original
    // index to its new place. For example, order 2 0 1 3 gives inverse 1 2 0 3, so token 0 is
    // labelled 1.
    std::vector<int32_t> inverse(order.size(), 0);
    for (size_t j = 0; j < order.size(); ++j) {
      CHECK(order[j] >= 0 && static_cast<size_t>(order[j]) < order.size())
          << "Order entry " << order[j] << " outside [0, " << order.size() << ")";
      inverse[order[j]] = static_cast<int32_t>(j);
    }
    // Only indices present in both the order and the segment are labelled. Each call appends a
    // label rather than replacing one, so running Annotate twice gives every token two labels.
    const int32_t n = std::min<int32_t>(static_cast<int32_t>(inverse.size()), segment->NumTokens());
    for (int32_t i = 0; i < n; ++i) {
      segment->GetOrAddTokenAnnotation(i, REORDERED_POSITION)->add_labels()->set_value(inverse[i]);
    }
  }
}

}  // namespace nlp
