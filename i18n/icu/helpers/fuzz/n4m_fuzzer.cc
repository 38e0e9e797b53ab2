// Fuzz entry point: caller text through the compiled-in "n4m" normalisation
// (ill-formed UTF-8 must pass through without reads outside the text).
#include <cstddef>
#include <cstdint>
#include <string>

#include "i18n/icu/helpers/icu_normalizers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of exactly the text, so reads past it are caught.
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string once = kelpicu::NormalizeN4M(text.data(), static_cast<int32_t>(text.size()));
  kelpicu::NormalizeN4M(once.data(), static_cast<int32_t>(once.size()));
  return 0;
}
