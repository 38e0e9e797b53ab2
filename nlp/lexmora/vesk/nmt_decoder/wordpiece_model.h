// WordpieceSymbolModel: cuts one word into word pieces by merging adjacent
// symbols, lowest merged id first (byte-pair style).
//
// A word is cut into basic units (characters, or the texts between
// separators), each unit is looked up as a symbol id, then the rule whose
// merged id is smallest is applied to all its non-overlapping occurrences,
// again and again, until no rule applies. Exception words (listed, or
// matched whole by a pattern) are never cut: their id list is the single
// id -1 and their one piece is the word itself.
//
// Loading has two forms. The one without an error argument is for
// compiled-in models and ends the process on a model that does not parse or
// repeats a key. The one with `std::string* error` is for models read from
// dictionaries: it never ends the process, and it also rejects a model in
// which a unit or a merge rule yields an id that has no symbol text, so that
// encoding cannot fail a check later. A unit without an id is not a load
// error: encoding such a word logs it and fails.
//
// Loaded once, then read-only; encoding may run on several threads.
#ifndef NLP_LEXMORA_VESK_NMT_DECODER_WORDPIECE_MODEL_H_
#define NLP_LEXMORA_VESK_NMT_DECODER_WORDPIECE_MODEL_H_

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "absl/hash/hash.h"
#include "re2/re2.h"

namespace nlp {
class WordPieceModelPB;
}  // namespace nlp

class WordpieceSymbolModel {
 public:
  using SymbolPair = std::pair<int32_t, int32_t>;

  WordpieceSymbolModel();
  ~WordpieceSymbolModel();
  WordpieceSymbolModel(const WordpieceSymbolModel&) = delete;
  WordpieceSymbolModel& operator=(const WordpieceSymbolModel&) = delete;

  // Fatal on bytes that do not parse or on a repeated key; returns true.
  bool InitFromPbStr(const std::string& model_pb_str);
  bool Init(const nlp::WordPieceModelPB& model);
  // Never fatal: false with the reason in *error (and one ERROR line) on
  // bytes that do not parse, a repeated key, or an id without symbol text.
  bool InitFromPbStr(const std::string& model_pb_str, std::string* error);
  bool Init(const nlp::WordPieceModelPB& model, std::string* error);

  // Symbol texts (or text and 64-bit value), in the table's order; false
  // when the model has no symbols.
  bool GetSymbols(std::vector<std::string>* symbolvec) const;
  bool GetSymbols(std::vector<std::pair<std::string, int64_t>>* symbolvec) const;

  bool IsException(const std::string& word) const;
  void SplitIntoUnits(const std::string& word, std::vector<std::string>* s) const;
  // Unit ids of the word, or [-1] for an exception; false (with an ERROR)
  // at the first unit without an id, *output keeping the ids before it.
  bool LettersToIds(const std::string& word, std::vector<int32_t>* output) const;
  // LettersToIds, then the merge loop. max_symbols 0 is no limit; otherwise
  // only rules with merged id below it apply.
  bool EncodeToIds(const std::string& word, std::vector<int32_t>* output,
                   int32_t max_symbols) const;
  // Merges in one left-to-right pass every occurrence of a pair of `pairs`
  // (each one a merge rule); whether anything was merged.
  bool ReplaceSymbolPairs(std::vector<int32_t>* output, const std::set<SymbolPair>& pairs) const;
  // EncodeToIds, as symbol texts; an exception gives the word itself.
  bool EncodeSingle(const std::string& word, std::vector<std::string>* output,
                    int32_t max_symbols) const;

  const std::string& unit_separator() const { return unit_separator_; }

 private:
  bool ReplaceSymbolPair(std::vector<int32_t>* output, const SymbolPair& min_p) const;
  // Shared by both Init forms: a null `error` makes every failure fatal.
  bool Load(const nlp::WordPieceModelPB& model, std::string* error);
  // Every id a unit or a merge rule can produce has a symbol text.
  bool CheckOutputIds(std::string* error) const;
  // The symbol text of an id, or "<id N>" for a trace.
  std::string SymbolForTrace(int32_t id) const;

  int64_t reserved_value_ = 0;
  std::unordered_map<std::string, int32_t> string2symbol_;
  std::unordered_map<int32_t, std::pair<std::string, int64_t>> symbolset_;
  std::unordered_map<SymbolPair, int32_t, absl::Hash<SymbolPair>> symbolpairset_;
  std::string unit_separator_;
  std::set<std::string> exceptions_;
  std::vector<std::string> exception_regex_texts_;
  std::vector<std::unique_ptr<RE2>> exception_regexes_;
};

#endif  // NLP_LEXMORA_VESK_NMT_DECODER_WORDPIECE_MODEL_H_
