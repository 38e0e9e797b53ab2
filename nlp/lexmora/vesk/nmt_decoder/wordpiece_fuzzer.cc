// Random bytes as a word-piece model and random text through the encoder,
// the decoding functions and the preprocessing component, and the text cut
// into bounded parts for the decoder.
//
// Input: byte 0 picks the component's mode (bit 0) and the most pieces of a
// part (bits 1-7); bytes 1-2 give the text
// length (little-endian, cut to what is left); then the text; the rest is
// the serialised model.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "absl/strings/ascii.h"
#include "absl/strings/str_split.h"
#include "nlp/components/component_utilities.h"
#include "nlp/lexmora/vesk/nmt_decoder/source_pieces.h"
#include "nlp/lexmora/vesk/nmt_decoder/wordpiece_preprocessor.h"
#include "nlp/preproc/internal/extended_preprocessor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const bool tokenize = data[0] & 1;
  const size_t max_pieces = data[0] >> 1;
  size_t text_length = data[1] | (static_cast<size_t>(data[2]) << 8);
  data += 3;
  size -= 3;
  if (text_length > size) text_length = size;
  const std::string text(reinterpret_cast<const char*>(data), text_length);
  const std::string model(reinterpret_cast<const char*>(data) + text_length, size - text_length);

  WordpieceStringToText(text);

  // The parts follow each other inside the text, each with one to
  // max_pieces pieces (0 counts as 1), and hold all the line's pieces.
  size_t cut_pieces = 0;
  const char* end_of_last = text.data();
  for (absl::string_view part : morva_nmt::CutSourceLine(text, max_pieces)) {
    if (part.data() < end_of_last || part.data() + part.size() > text.data() + text.size()) {
      __builtin_trap();
    }
    end_of_last = part.data() + part.size();
    size_t pieces = 0;
    for (absl::string_view piece : absl::StrSplit(part, ' ')) {
      if (!absl::StripAsciiWhitespace(piece).empty()) ++pieces;
    }
    if (pieces == 0 || pieces > std::max<size_t>(max_pieces, 1)) __builtin_trap();
    cut_pieces += pieces;
  }
  if (cut_pieces != morva_nmt::SplitSourcePieces(text).size()) __builtin_trap();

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
