// Fuzz target: any bytes through the universal preprocessor. Byte 0 selects
// the language; the rest is the text. Every output token must slice the
// text on character starts (see testing/process_text_check.h).
#include <cstddef>
#include <cstdint>
#include <string>

#include "nlp/preproc/upp2/testing/process_text_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int language = data[0] % 183;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string error;
  if (!nlp::universal_preprocessor::fixtures::CheckProcessText(language, text, &error)) {
    __builtin_trap();
  }
  return 0;
}
