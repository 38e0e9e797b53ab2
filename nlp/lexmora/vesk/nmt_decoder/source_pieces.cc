#include "nlp/lexmora/vesk/nmt_decoder/source_pieces.h"

#include <algorithm>

#include "absl/strings/ascii.h"
#include "absl/strings/str_split.h"

namespace morva_nmt {

std::vector<std::string> SplitSourcePieces(absl::string_view sentence) {
  std::vector<std::string> pieces;
  for (absl::string_view piece : absl::StrSplit(sentence, ' ')) {
    if (absl::StripAsciiWhitespace(piece).empty()) continue;
    pieces.emplace_back(piece);
  }
  if (!pieces.empty() && pieces.back() == "</s>") pieces.pop_back();
  return pieces;
}

std::vector<std::string> PrepareSourceWords(absl::string_view sentence) {
  std::vector<std::string> words = SplitSourcePieces(sentence);
  std::reverse(words.begin(), words.end());
  words.emplace_back("</s>");
  return words;
}

}  // namespace morva_nmt
