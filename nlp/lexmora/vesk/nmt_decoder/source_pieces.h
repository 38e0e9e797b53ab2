// The one splitter of a source line of word pieces, shared by the neural
// decoder and the code that maps its alignment rows back onto the pieces.
//
// A line is cut at ' '; pieces that are empty or only ASCII white space are
// dropped (the others are kept as they are), and a last piece that is
// exactly "</s>" is dropped too. The decoder reads the pieces in reverse
// order with "</s>" appended; its alignment has one row per piece in input
// order plus a last row for that "</s>".
//
// CutSourceLine bounds the decoder's work on a long line: it cuts the line
// into parts of at most a given number of pieces, each a line of its own.
#ifndef NLP_LEXMORA_VESK_NMT_DECODER_SOURCE_PIECES_H_
#define NLP_LEXMORA_VESK_NMT_DECODER_SOURCE_PIECES_H_

#include <string>
#include <vector>

#include "absl/strings/string_view.h"

namespace morva_nmt {

// The source pieces of a line, in input order.
std::vector<std::string> SplitSourcePieces(absl::string_view sentence);

// The pieces in encoder order: reversed, then "</s>". An empty line gives
// just "</s>".
std::vector<std::string> PrepareSourceWords(absl::string_view sentence);

// The line in consecutive parts of at most max_pieces pieces each (as
// SplitSourcePieces counts them; max_pieces below 1 counts as 1), in order.
// A part ends where a word begins (a piece beginning with U+2581), at the
// last such place within max_pieces pieces; where there is none, after
// max_pieces pieces (inside a word).
// Each part is a view into `line` from its first piece to its last; a line
// of at most max_pieces pieces is one part (none when it has no piece).
std::vector<absl::string_view> CutSourceLine(absl::string_view line, size_t max_pieces);

}  // namespace morva_nmt

#endif  // NLP_LEXMORA_VESK_NMT_DECODER_SOURCE_PIECES_H_
