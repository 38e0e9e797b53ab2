// C2C body and text in; the body check and both conversions out.
// Input: one flag byte, a one-byte text length, the text, then the body.
#include <string>

#include "absl/strings/string_view.h"
#include "translating/native_app/dictionary/chinese_script.h"

using namespace translating::native_app::mergeddict;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const bool output_tables = data[0] & 1, bridge = data[0] & 2;
  const size_t text_size = data[1] < size - 2 ? data[1] : size - 2;
  const absl::string_view text(reinterpret_cast<const char*>(data) + 2, text_size);
  const uint8_t* body = data + 2 + text_size;
  const uint32_t body_size = static_cast<uint32_t>(size - 2 - text_size);
  CheckC2CSegment(body_size == 0 ? nullptr : body, body_size);
  ConvertChineseScript(body, body_size, text, output_tables, bridge);
  ConvertChineseScript(body, body_size, text, !output_tables, !bridge);
  return 0;
}
