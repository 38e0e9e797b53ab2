// Reads the builder's phrase table: one
//   source phrase<TAB>target phrase<TAB>score
// per line, the score a translation probability in (0, 1]. Blank lines and
// lines starting with '#' are skipped; a trailing CR is ignored. Words are
// separated by single spaces. Source words are lower-cased for the source
// language (what the default preprocessing does to the text); target words
// are kept as written. Every character goes into the CharacterSet, and a
// line with one it cannot code is refused.
#ifndef TOOLS_DICT_BUILDER_PHRASE_TABLE_READER_H_
#define TOOLS_DICT_BUILDER_PHRASE_TABLE_READER_H_

#include <functional>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "tools/dict_builder/dictionary_encoding.h"

namespace translating::dict_builder {

// Longest phrase on either side, in words (the word-count field of the
// target phrase entries is 4 bits wide).
constexpr int kMaxPhraseWords = 15;

struct PhrasePair {
  std::vector<std::string> source;
  std::vector<std::string> target;
  double probability = 0;
  int line = 0;
};

// Called with a short progress note every 100,000 lines.
using ProgressFn = std::function<void(const std::string&)>;

// False with "<name>:<line>: <reason>" at the first bad line; nothing is
// added to `chars` for a bad line.
bool ReadPhraseTable(absl::string_view text, const std::string& name,
                     const std::string& source_lang, CharacterSet* chars,
                     std::vector<PhrasePair>* pairs, std::string* error,
                     const ProgressFn& progress = nullptr);

// `text` lower-cased by the rules of `lang` (a language code).
std::string LowerCaseFor(const std::string& lang, absl::string_view text);

}  // namespace translating::dict_builder

#endif  // TOOLS_DICT_BUILDER_PHRASE_TABLE_READER_H_
