// Pointers as text: lower-case hexadecimal digits of the address, without
// prefix, sign or leading zeros (null is "0").
#ifndef NLP_TOVI_COMPONENTS_COMMON_MOBILE_POINTER_ENCODING_H_
#define NLP_TOVI_COMPONENTS_COMMON_MOBILE_POINTER_ENCODING_H_

#include <string>

#include "absl/strings/string_view.h"

namespace nlp_tovi {
namespace mobile {

std::string SimplePtoa(const void* pointer);

// False (ERROR) when `value` is not a base-16 uint64 or does not fit a
// pointer; false when `out` is null.
bool SimpleAtop(absl::string_view value, void** out);

}  // namespace mobile
}  // namespace nlp_tovi

#endif  // NLP_TOVI_COMPONENTS_COMMON_MOBILE_POINTER_ENCODING_H_
