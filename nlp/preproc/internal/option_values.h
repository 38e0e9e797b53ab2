// Number and boolean words of component option values.
//
//   strings::safe_strto32  decimal 32-bit integer; blanks around it and a
//                          sign allowed, out-of-range values rejected.
//   strings::safe_strtob   "true", "t", "yes", "y", "1" / "false", "f",
//                          "no", "n", "0", in any ASCII case.
// Both return false and leave *value unspecified on any other text.
#ifndef NLP_PREPROC_INTERNAL_OPTION_VALUES_H_
#define NLP_PREPROC_INTERNAL_OPTION_VALUES_H_

#include <cstdint>

#include "absl/strings/numbers.h"
#include "absl/strings/string_view.h"

namespace nlp {
namespace strings {

inline bool safe_strto32(absl::string_view text, int32_t* value) {
  return absl::SimpleAtoi(text, value);
}

inline bool safe_strtob(absl::string_view text, bool* value) {
  return absl::SimpleAtob(text, value);
}

}  // namespace strings
}  // namespace nlp

#endif  // NLP_PREPROC_INTERNAL_OPTION_VALUES_H_
