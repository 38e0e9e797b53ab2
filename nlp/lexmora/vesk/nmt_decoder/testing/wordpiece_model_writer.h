// Test-only writer of serialised word-piece models. It writes the wire
// format by hand (not through the generated message), so that a misread
// field number or type shows up as a failing test instead of hiding in a
// reader and writer that share it.
#ifndef NLP_LEXMORA_VESK_NMT_DECODER_TESTING_WORDPIECE_MODEL_WRITER_H_
#define NLP_LEXMORA_VESK_NMT_DECODER_TESTING_WORDPIECE_MODEL_WRITER_H_

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/string_view.h"

namespace morva_nmt::fixtures {

struct WordPieceSymbol {
  int32_t id;
  std::string text;
  int64_t value = 0;
};

struct WordPieceMerge {
  int32_t left;
  int32_t right;
  int32_t merged;
};

// The fields of one model, written in field-number order; a field left
// std::nullopt is not written at all.
struct WordPieceModelParts {
  std::optional<int32_t> reserved_int = 0;
  std::vector<std::pair<std::string, int32_t>> units;  // unit text -> id
  std::vector<WordPieceSymbol> symbols;                // id -> text
  std::vector<WordPieceMerge> merges;
  std::vector<std::string> opaque_entries;  // raw bytes of each entry
  std::optional<std::string> unit_separator = std::string();
  std::vector<std::string> exceptions;
  std::vector<std::string> exception_regexes;
  std::string trailing_bytes;  // appended as they are (e.g. unknown fields)
};

std::string SerializeWordPieceModel(const WordPieceModelParts& parts);

// Adds a symbol with its id, and (when as_unit) the same text as a unit.
void AddSymbol(WordPieceModelParts* parts, absl::string_view text, int32_t id, bool as_unit = true);
// Adds the merge rule (left text, right text) -> merged text, the merged
// text becoming a symbol (not a unit) with `merged_id` unless that id is
// already a symbol; the left and right texts must already be symbols.
void AddMerge(WordPieceModelParts* parts, absl::string_view left, absl::string_view right,
              int32_t merged_id);

// A model with the begin-of-word mark (id 0) and the unknown mark (id 1)
// and then every given symbol with ids from 2 in order, all as units.
WordPieceModelParts MarkedModel(const std::vector<std::string>& symbols);

// Wire-format pieces, for records a test builds by hand.
void AppendVarint(uint64_t value, std::string* out);
void AppendVarintField(int field, uint64_t value, std::string* out);
void AppendBytesField(int field, absl::string_view bytes, std::string* out);

}  // namespace morva_nmt::fixtures

#endif  // NLP_LEXMORA_VESK_NMT_DECODER_TESTING_WORDPIECE_MODEL_WRITER_H_
