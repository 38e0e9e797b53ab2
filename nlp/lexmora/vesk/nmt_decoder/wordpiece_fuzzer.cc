// Random bytes as a word-piece model and random text through the encoder,
// the decoding functions and the preprocessing component.
//
// Input: byte 0 picks the component's mode (bit 0); bytes 1-2 give the text
// length (little-endian, cut to what is left); then the text; the rest is
// the serialised model.
#include <cstdint>
#include <string>
#include <vector>

#include "absl/strings/str_split.h"
#include "nlp/components/component_utilities.h"
#include "nlp/lexmora/vesk/nmt_decoder/wordpiece_preprocessor.h"
#include "nlp/preproc/internal/extended_preprocessor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const bool tokenize = data[0] & 1;
  size_t text_length = data[1] | (static_cast<size_t>(data[2]) << 8);
  data += 3;
  size -= 3;
  if (text_length > size) text_length = size;
  const std::string text(reinterpret_cast<const char*>(data), text_length);
  const std::string model(reinterpret_cast<const char*>(data) + text_length, size - text_length);

  WordpieceStringToText(text);

  WordpiecePreprocessor preprocessor;
  std::string error;
  if (preprocessor.LoadFromPbStr(model, &error)) {
    std::vector<std::string> pieces;
    for (absl::string_view word : absl::StrSplit(text, ' ')) {
      preprocessor.EncodeWord(std::string(word), &pieces);
    }
    preprocessor.MergeUnknownPieces(&pieces);
    std::vector<std::string> tokens;
    std::vector<int32_t> starts;
    WordpiecesToTokens(pieces, &tokens, &starts);
    if (tokens.size() != starts.size()) __builtin_trap();
  }

  // The dictionary's road: the model as a raw option value of a spec that
  // is validated before the pipeline is built.
  std::string spec = "PreprocWordPieceModelMobile/wpm:mode=";
  spec += tokenize ? "tokenize" : "annotate";
  spec += ":model_pb_str";
  AppendRawOptionValue(model, &spec);
  std::unique_ptr<ExtendedPreprocessor> pipeline = ExtendedPreprocessor::Create(spec, "", &error);
  if (pipeline != nullptr) {
    std::vector<nlp::Segment> segments;
    pipeline->Preprocess(ExtendedPreprocOptions(0), "wpm", text, &segments);
  }
  return 0;
}
