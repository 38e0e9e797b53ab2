// Encoding segment bytes and text in; word coding and spacing out.
#include <string>

#include "absl/strings/string_view.h"
#include "translating/native_app/dictionary/cjk_spacing.h"
#include "translating/native_app/dictionary/fuzz/fuzz_input.h"
#include "translating/native_app/dictionary/word_encoding.h"

using namespace translating::native_app::mergeddict;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An input shorter than kMinEncodingLength gives an empty segment and is used whole as the text.
  const size_t segment_size = size < kMinEncodingLength ? 0 : kMinEncodingLength;
  const Encoding enc = Encoding::FromSegment(fuzz::WholeInput(data, segment_size));
  const absl::string_view text(reinterpret_cast<const char*>(data) + segment_size,
                               size - segment_size);
  // The encoded word is decoded again, and the raw text is decoded too, as if it were already
  // encoded.
  const std::string coded = EncodeWord(enc, text);
  DecodeWord(enc, coded);
  DecodeWord(enc, text);
  SpaceOutCjkThai(text);
  // ch runs from -1 to 293 in steps of 7: 43 values, including a negative one and several above
  // 255.
  for (int ch = -1; ch < 300; ch += 7) {
    EncodingByteTable1(enc, ch);
    EncodingByteTable2(enc, ch);
    EncodingByteTable3(enc, ch);
    EncodingByteTable4(enc, ch);
  }
  return 0;
}
