/*
 * Implements the mobile WordReordering. A static initializer registers a factory for it under its
 * group and type names. ParseModelOptions turns the option text into the model's key/value list,
 * Init builds the SortReordering model from that list, and Reorder hands the segment's token views
 * to that model. Init must run before Reorder, which otherwise ends the process through CHECK.
 */
#include "nlp/preproc/word_reordering/mobile_sort_reordering.h"

#include "absl/strings/numbers.h"
#include "absl/strings/str_cat.h"
#include "base/logging.h"
#include "nlp/components/component_utilities.h"
#include "nlp/preproc/internal/loggable_text.h"
#include "nlp/preproc/internal/preproc_utilities.h"
#include "nlp/tovi/components/common/mobile/pointer-encoding.h"

namespace nlp {
namespace {

// Runs during static initialization, so the type is registered before any lookup of it by name.
const bool kRegistered = [] {
  RegisterNLPComponent("WordReordering", "MobileSortReordering",
                       []() -> RegistrableNLPComponent* { return new MobileSortReordering; });
  return true;
}();

}  // namespace

MobileSortReordering::MobileSortReordering() = default;
MobileSortReordering::~MobileSortReordering() = default;

bool MobileSortReordering::ParseModelOptions(
    const std::string& options, bool check_values,
    std::vector<std::pair<std::string, std::string>>* model_options, std::string* error) {
  ComponentOptionPairs pairs;
  if (!ParseComponentOptions(options, &pairs, error)) return false;
  std::string address, size;
  // A repeated key keeps its last value; the output list below always puts the address before the
  // size, whatever the input order.
  for (const auto& [key, value] : pairs) {
    if (key == "model_data_address") {
      address = value;
    } else if (key == "model_data_size") {
      size = value;
    } else if (key == "model_file") {
      // An empty model_file is accepted and otherwise ignored.
      if (!value.empty()) {
        *error = "model_file option not supported on mobile";
        return false;
      }
    } else {
      *error = absl::StrCat("Unknown option '", LoggableText(key), "'");
      return false;
    }
  }
  model_options->clear();
  if (!address.empty()) model_options->emplace_back("model_data_address", address);
  if (!size.empty()) model_options->emplace_back("model_data_size", size);
  // Init passes false, so address and size reach the model unchecked; with true the address must
  // parse through SimpleAtop to a non-null pointer and the size to a positive integer, so "0" or
  // "-4" fail.
  if (!check_values) return true;
  void* pointer = nullptr;
  int64_t bytes = 0;
  if (address.empty() || !nlp_tovi::mobile::SimpleAtop(address, &pointer) || pointer == nullptr) {
    *error = absl::StrCat("Bad model_data_address \"", LoggableText(address), "\"");
    return false;
  }
  if (!absl::SimpleAtoi(size, &bytes) || bytes <= 0) {
    *error = absl::StrCat("Bad model_data_size \"", LoggableText(size), "\"");
    return false;
  }
  return true;
}

void MobileSortReordering::Init(const std::string& options) {
  std::vector<std::pair<std::string, std::string>> model_options;
  std::string error;
  // Values are not checked here; a malformed option text, an unknown key or a non-empty model_file
  // ends the process with the parse error.
  if (!ParseModelOptions(options, false, &model_options, &error)) LOG(FATAL) << error;
  model_ = std::make_unique<nlp_tovi::mobile::SortReordering>(model_options);
}

std::string MobileSortReordering::Reorder(int32_t nbest, const PreprocSegment& segment,
                                          std::vector<std::vector<int32_t>>* orders,
                                          std::vector<int64_t>* values) {
  // model_ is set only by Init.
  CHECK(model_ != nullptr) << "Reorder before Init";
  return model_->Reorder(nbest, PreprocSegmentTokenViews(segment), orders, values);
}

}  // namespace nlp
