/*
 * Splits a source line into word pieces and derives the decoder's inputs from that one split.
 * SourcePieceViews does the splitting and returns views into the line. SplitSourcePieces copies
 * those views into strings, and PrepareSourceWords reverses the copies and appends "</s>".
 * CutSourceLine groups the same views into bounded parts that are still views into the caller's
 * line.
 */
#include "nlp/lexmora/vesk/nmt_decoder/source_pieces.h"

#include <algorithm>

#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_split.h"
#include "nlp/lexmora/vesk/nmt_decoder/wordpiece_preprocessor.h"

namespace morva_nmt {
namespace {

// The source pieces of a line as views into it.
std::vector<absl::string_view> SourcePieceViews(absl::string_view sentence) {
  std::vector<absl::string_view> pieces;
  for (absl::string_view piece : absl::StrSplit(sentence, ' ')) {
    // A piece is tested stripped but kept unstripped: with ' ' as the only separator, a piece such
    // as "\t" is dropped while "a\n" stays as it is.
    if (absl::StripAsciiWhitespace(piece).empty()) continue;
    pieces.push_back(piece);
  }
  // Only the last piece is tested, so "x </s> </s>" keeps its first "</s>".
  if (!pieces.empty() && pieces.back() == "</s>") pieces.pop_back();
  return pieces;
}

}  // namespace

std::vector<std::string> SplitSourcePieces(absl::string_view sentence) {
  const std::vector<absl::string_view> views = SourcePieceViews(sentence);
  return std::vector<std::string>(views.begin(), views.end());
}

std::vector<absl::string_view> CutSourceLine(absl::string_view line, size_t max_pieces) {
  // A max_pieces of 0 becomes 1 so that every pass moves begin forward.
  max_pieces = std::max<size_t>(max_pieces, 1);
  const std::vector<absl::string_view> pieces = SourcePieceViews(line);
  std::vector<absl::string_view> parts;
  size_t begin = 0;
  while (begin < pieces.size()) {
    size_t end = std::min(pieces.size(), begin + max_pieces);
    if (end < pieces.size()) {
      size_t word = end;
      while (word > begin + 1 && !absl::StartsWith(pieces[word], kBowChar)) --word;
      if (absl::StartsWith(pieces[word], kBowChar) && word > begin) end = word;
    }
    // A part spans from its first piece's start to its last piece's end, so the spaces and dropped
    // white-space pieces between them stay inside the view.
    const char* first = pieces[begin].data();
    const char* last = pieces[end - 1].data() + pieces[end - 1].size();
    parts.emplace_back(first, static_cast<size_t>(last - first));
    begin = end;
  }
  return parts;
}

std::vector<std::string> PrepareSourceWords(absl::string_view sentence) {
  std::vector<std::string> words = SplitSourcePieces(sentence);
  std::reverse(words.begin(), words.end());
  words.emplace_back("</s>");
  return words;
}

}  // namespace morva_nmt
