/*
 * Writes a pointer as hex digits of its uintptr_t value and parses such text back. Parsing rejects
 * text that is not a base-16 uint64 and values too wide for a pointer.
 */
#include "nlp/tovi/components/common/mobile/pointer-encoding.h"

#include <cstdint>
#include <limits>

#include "absl/strings/numbers.h"
#include "absl/strings/str_cat.h"
#include "base/logging.h"
#include "nlp/tovi/components/common/mobile/fel/task-spec-utils.h"

namespace nlp_tovi {
namespace mobile {

std::string SimplePtoa(const void* pointer) {
  return absl::StrCat(absl::Hex(reinterpret_cast<uintptr_t>(pointer)));
}

bool SimpleAtop(absl::string_view value, void** out) {
  // Checked before parsing, so a null `out` fails without logging.
  if (out == nullptr) return false;
  uint64_t number = 0;
  if (!absl::SimpleHexAtoi(value, &number)) {
    LOG(ERROR) << "Unable to parse " << TextForLog(value) << " as a radix 16 uint64";
    return false;
  }
  // Only a platform with pointers narrower than 64 bits can fail here: on 32 bits, "100000000"
  // (2^32) exceeds 0xffffffff and is refused.
  if (number > std::numeric_limits<uintptr_t>::max()) {
    LOG(ERROR) << "Error: most likely, parsed value 0x" << absl::StrCat(absl::Hex(number))
               << " is too big to be a pointer: sizeof(void *) = " << sizeof(void*);
    return false;
  }
  *out = reinterpret_cast<void*>(static_cast<uintptr_t>(number));
  return true;
}

}  // namespace mobile
}  // namespace nlp_tovi
