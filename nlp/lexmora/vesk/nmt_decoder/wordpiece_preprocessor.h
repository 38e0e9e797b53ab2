// Word pieces in both directions.
//
// WordpiecePreprocessor encodes source words into the pieces the neural
// engine reads. The first piece of every encoded word begins with the
// begin-of-word mark kBowChar (U+2581); a character the model does not know
// is encoded as the unknown mark kUnkChar (U+2585) and put back afterwards,
// so it comes out as a piece of its own. A model must hold each mark exactly
// once as a one-character symbol, and no longer symbol may contain kUnkChar.
//
// The free functions join the pieces of a neural output back into tokens:
// a piece that begins with kBowChar opens a token, any other piece extends
// the last one.
//
// Loaded once, then read-only; encoding may run on several threads.
#ifndef NLP_LEXMORA_VESK_NMT_DECODER_WORDPIECE_PREPROCESSOR_H_
#define NLP_LEXMORA_VESK_NMT_DECODER_WORDPIECE_PREPROCESSOR_H_

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "absl/strings/string_view.h"
#include "nlp/lexmora/vesk/nmt_decoder/wordpiece_model.h"
#include "util/utf8/internal/char32.h"

// U+2581, the begin-of-word mark, and U+2585, the unknown-character mark.
inline constexpr char32 kBowCodepoint = 0x2581;
inline constexpr char32 kUnkCodepoint = 0x2585;
inline constexpr absl::string_view kBowChar = "\xE2\x96\x81";
inline constexpr absl::string_view kUnkChar = "\xE2\x96\x85";

class WordpiecePreprocessor {
 public:
  WordpiecePreprocessor() = default;
  WordpiecePreprocessor(const WordpiecePreprocessor&) = delete;
  WordpiecePreprocessor& operator=(const WordpiecePreprocessor&) = delete;

  // For compiled-in models: fatal on a model that does not parse, repeats a
  // key or has a longer symbol containing kUnkChar; false (with an ERROR)
  // when the marks are not there exactly once.
  bool LoadFromPbStr(const std::string& model_pb_str);
  bool VerifySymbols();
  // For models read from dictionaries: never fatal; false with the reason
  // in *error for any of the above and for the model's own checks
  // (WordpieceSymbolModel::InitFromPbStr with an error argument).
  bool LoadFromPbStr(const std::string& model_pb_str, std::string* error);
  bool VerifySymbols(std::string* error);

  // Appends the pieces of `word` to *parts (not cleared). An exception word
  // is appended unchanged. False (with an ERROR) when the model cannot
  // encode the word; pieces appended before the failure stay.
  bool EncodeWord(const std::string& word, std::vector<std::string>* parts) const;
  // Whether a character of the piece is kUnkChar or unknown to the model.
  bool HasUnknownChar(const std::string& piece) const;
  // Joins each run of pieces holding unknown characters (lone kBowChar
  // pieces inside the run are dropped) into its first piece; whether the
  // list changed.
  bool MergeUnknownPieces(std::vector<std::string>* parts) const;

  const WordpieceSymbolModel& model() const { return model_; }

 private:
  bool Verify(std::string* error);

  std::unordered_set<char32> charset_;
  WordpieceSymbolModel model_;
};

// UTF-8 bytes of one code point; a code point that is not interchange-valid
// becomes a blank (with a WARNING).
std::string CodepointToUTF8(char32 codepoint);

// Replaces *tokens_after by the tokens the pieces spell and, when
// `token_starts` is given, the index of each token's first piece.
void WordpiecesToTokens(const std::vector<std::string>& wordpieces,
                        std::vector<std::string>* tokens_after,
                        std::vector<int32_t>* token_starts = nullptr);
// The tokens of the pieces joined with " ".
std::string JoinWordpieces(const std::vector<std::string>& wordpieces);
// JoinWordpieces of the text cut at every blank (empty pieces included).
std::string WordpieceStringToText(absl::string_view text);

#endif  // NLP_LEXMORA_VESK_NMT_DECODER_WORDPIECE_PREPROCESSOR_H_
