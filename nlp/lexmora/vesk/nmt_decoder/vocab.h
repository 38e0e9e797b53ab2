// Vocabulary of the neural network: word pieces <-> integer ids.
//
// The text has one entry per non-empty "\n"-separated line; a line is
// stripped of ASCII white space and cut at its first TAB into the word and an
// optional float prior. Ids follow line order from 0. "<s>", "</s>" and
// "<unk>" must each occur exactly once. A word of at least nine bytes whose
// bytes 1 to 7 are "_<unk>_" is the class entry of unknown words with that
// first and last byte; its id, like the id of "<unk>", is a copy id: the
// decoder copies a source word instead of emitting it.
//
// Construction treats a bad text as a broken invariant (fatal). Text from a
// dictionary goes through ParseVocabText first, which reports the same
// problems as an error instead.
#ifndef NLP_LEXMORA_VESK_NMT_DECODER_VOCAB_H_
#define NLP_LEXMORA_VESK_NMT_DECODER_VOCAB_H_

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "absl/strings/string_view.h"

namespace morva_nmt {

// First byte of w, "_<unk>_", last byte of w. Fatal on an empty word.
std::string UnkClassWord(absl::string_view w);

// What a vocabulary text holds, without the look-up tables.
struct VocabText {
  std::vector<std::string> words;
  std::vector<float> priors;
  int32_t unk_id = -1;
  int32_t bos_id = -1;
  int32_t eos_id = -1;
};

// Parses a vocabulary text. On failure returns false and sets *error to the
// condition that does not hold (e.g. "-1 == eos_id_").
bool ParseVocabText(absl::string_view text, VocabText* out, std::string* error);

class Vocab {
 public:
  // Parses size bytes at data (copied); fatal when the text is invalid.
  Vocab(const char* data, uint64_t size);

  Vocab(const Vocab&) = delete;
  Vocab& operator=(const Vocab&) = delete;

  // One id per word: the word's id, or the id of its unknown class when the
  // word is unknown (or is "<unk>"), or the unknown id.
  std::vector<int> WordsToIds(const std::vector<std::string>& words) const;

  // The word of an id; fatal when id is not an entry.
  const std::string& Word(int id) const;
  bool IsCopyId(int id) const { return copy_ids_.count(id) != 0; }
  int size() const { return static_cast<int>(words_.size()); }
  int32_t unk_id() const { return unk_id_; }
  int32_t bos_id() const { return bos_id_; }
  int32_t eos_id() const { return eos_id_; }
  float prior(int id) const { return priors_.at(id); }

 private:
  std::vector<std::string> words_;
  std::vector<float> priors_;
  // Standard containers: they stay whole when an allocation fails while
  // they grow (the system's Abseil hash tables do not).
  std::unordered_map<std::string, int> word_to_id_;
  std::unordered_set<int> copy_ids_;
  int32_t unk_id_ = -1;
  int32_t bos_id_ = -1;
  int32_t eos_id_ = -1;
};

}  // namespace morva_nmt

#endif  // NLP_LEXMORA_VESK_NMT_DECODER_VOCAB_H_
