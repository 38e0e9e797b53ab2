/*
 * Turns a vocabulary text into words, priors and the three special ids, then builds the word-to-id
 * map and the copy-id set from them. ParseVocabText reports a bad text as an error string. The
 * constructor ends the process with that same string, in the form a failed CHECK prints.
 * WordsToIds looks a word up, and when that gives the unknown id it tries the word's nine-byte
 * class entry from UnkClassWord before settling on the unknown id.
 */
#include "nlp/lexmora/vesk/nmt_decoder/vocab.h"

#include "absl/strings/ascii.h"
#include "absl/strings/numbers.h"
#include "absl/strings/str_split.h"
#include "base/logging.h"

namespace morva_nmt {
namespace {

constexpr absl::string_view kBos = "<s>";
constexpr absl::string_view kEos = "</s>";
constexpr absl::string_view kUnk = "<unk>";
constexpr absl::string_view kUnkInfix = "_<unk>_";

// Only bytes 1 to 7 are compared, so a word longer than nine bytes with that infix also counts,
// e.g. "c_<unk>_ts".
bool IsCopyWord(absl::string_view word) {
  return word == kUnk || (word.size() >= 9 && word.substr(1, 7) == kUnkInfix);
}

}  // namespace

// Works on bytes: "cat" gives "c_<unk>_t", and a one-byte word repeats its byte, "a" giving
// "a_<unk>_a".
std::string UnkClassWord(absl::string_view w) {
  CHECK(!w.empty());
  std::string out;
  out.reserve(9);
  out.push_back(w.front());
  out.append(kUnkInfix.data(), kUnkInfix.size());
  out.push_back(w.back());
  return out;
}

// out is cleared first, so nothing from an earlier call survives; on failure it keeps the entries
// read so far.
bool ParseVocabText(absl::string_view text, VocabText* out, std::string* error) {
  *out = VocabText();
  // Only lines that are empty before stripping are skipped. A line of blanks is kept and becomes
  // the empty word, taking an id.
  for (absl::string_view line : absl::StrSplit(text, '\n', absl::SkipEmpty())) {
    line = absl::StripAsciiWhitespace(line);
    const size_t tab = line.find('\t');
    // Without a TAB, npos takes the whole line as the word and the prior stays 0.
    const absl::string_view word = line.substr(0, tab);
    float prior = 0.0f;
    if (tab != absl::string_view::npos) {
      const absl::string_view prior_text = line.substr(tab + 1);
      // Only the first TAB splits the line, so "1\t2" is one prior text and fails to parse. An
      // empty text after the TAB keeps 0.
      if (!prior_text.empty() && !absl::SimpleAtof(prior_text, &prior)) {
        *error = "strings::safe_strtof(item.second, &prior)";
        return false;
      }
    }
    // The id is the count of words already stored, so skipped lines take no id.
    const int32_t id = static_cast<int32_t>(out->words.size());
    // Only the three marks are checked for repeats; the check fires at the second occurrence. An
    // ordinary word may repeat.
    if (word == kBos) {
      if (out->bos_id != -1) {
        *error = "-1 == bos_id_";
        return false;
      }
      out->bos_id = id;
    } else if (word == kEos) {
      if (out->eos_id != -1) {
        *error = "-1 == eos_id_";
        return false;
      }
      out->eos_id = id;
    } else if (word == kUnk) {
      if (out->unk_id != -1) {
        *error = "-1 == unk_id_";
        return false;
      }
      out->unk_id = id;
    }
    out->words.emplace_back(word);
    out->priors.push_back(prior);
  }
  // The missing marks are checked in the order unk, bos, eos, so a text missing several reports
  // "<unk>" first.
  if (out->unk_id == -1) {
    *error = "-1 != unk_id_";
    return false;
  }
  if (out->bos_id == -1) {
    *error = "-1 != bos_id_";
    return false;
  }
  if (out->eos_id == -1) {
    *error = "-1 != eos_id_";
    return false;
  }
  return true;
}

Vocab::Vocab(const char* data, uint64_t size) {
  VocabText text;
  std::string error;
  if (!ParseVocabText(absl::string_view(data, size), &text, &error)) {
    LOG(FATAL) << "Check failed: " << error << " ";
  }
  words_ = std::move(text.words);
  priors_ = std::move(text.priors);
  unk_id_ = text.unk_id;
  bos_id_ = text.bos_id;
  eos_id_ = text.eos_id;
  word_to_id_.reserve(words_.size());
  for (int id = 0; id < static_cast<int>(words_.size()); ++id) {
    // For a repeated word the first id stays, e.g. "a" at ids 3 and 5 looks up as 3.
    word_to_id_.emplace(words_[id], id);  // the first id of a word stays
    // This test runs per id, so each copy of a repeated class word is a copy id.
    if (IsCopyWord(words_[id])) copy_ids_.insert(id);
  }
}

std::vector<int> Vocab::WordsToIds(const std::vector<std::string>& words) const {
  std::vector<int> ids;
  ids.reserve(words.size());
  for (const std::string& word : words) {
    auto it = word_to_id_.find(word);
    int id = it == word_to_id_.end() ? unk_id_ : it->second;
    // The class is tried whenever the id is the unknown id, which includes the word "<unk>"
    // itself. The empty word skips the class, because UnkClassWord is fatal on it.
    if (id == unk_id_ && !word.empty()) {
      auto cls = word_to_id_.find(UnkClassWord(word));
      id = cls == word_to_id_.end() ? unk_id_ : cls->second;
    }
    ids.push_back(id);
  }
  return ids;
}

const std::string& Vocab::Word(int id) const {
  // Negative or too-large ids end the process rather than returning a word.
  CHECK_GE(id, 0);
  CHECK_LT(id, static_cast<int>(words_.size()));
  return words_[id];
}

}  // namespace morva_nmt
