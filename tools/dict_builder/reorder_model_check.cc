/*
 * Checks a reordering model by building the library's SortReordering reader over an aligned copy
 * of the file and asking whether it is valid. A LoggedErrorReason is created before the reader, so
 * it collects what the reader logs, and the first logged error becomes the message's reason.
 */
#include "tools/dict_builder/reorder_model_check.h"

#include <cstring>
#include <utility>
#include <vector>

#include "absl/strings/str_cat.h"
#include "nlp/tovi/components/common/mobile/pointer-encoding.h"
#include "nlp/tovi/components/reordering/sort/mobile/sort-reordering.h"
#include "tools/dict_builder/logged_error_reason.h"

namespace translating::dict_builder {

bool CheckReorderModel(const std::string& image, const std::string& path, std::string* error) {
  const std::string prefix = path + " is not a usable reordering model: ";
  if (image.empty()) {
    *error = prefix + "the file is empty";
    return false;
  }
  // The dictionary hands the model over 8-byte aligned; so does the check.
  std::vector<uint64_t> aligned((image.size() + 7) / 8);
  std::memcpy(aligned.data(), image.data(), image.size());
  LoggedErrorReason reason;
  // The address and size reach the reader as text parameters. The size is the file's byte count,
  // not the padded one.
  const nlp_tovi::mobile::SortReordering model(
      {{"model_data_address", nlp_tovi::mobile::SimplePtoa(aligned.data())},
       {"model_data_size", absl::StrCat(image.size())}});
  if (model.is_valid()) return true;
  *error = prefix + reason.Reason("the library refuses it");
  return false;
}

}  // namespace translating::dict_builder
