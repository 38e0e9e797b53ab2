// Reads the builder's phrase table: one
//   source phrase<TAB>target phrase<TAB>score
// per line, the score a translation probability in (0, 1]. Blank lines and
// lines starting with '#' are skipped; a trailing CR and a byte-order mark
// at the start of the file are ignored, and a line that is not UTF-8 is
// refused. Words are
// separated by single spaces. The source phrase becomes the words a
// SourceWordsFn gives for it (the tool runs the dictionary's preprocessing
// over it); target words are kept as written. Every character goes into
// the CharacterSet, and a line with one it cannot code is refused. A pair
// (source and target phrase as written) given again with another
// probability is refused; an equal repeat is accepted.
#ifndef TOOLS_DICT_BUILDER_PHRASE_TABLE_READER_H_
#define TOOLS_DICT_BUILDER_PHRASE_TABLE_READER_H_

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "nlp/preproc/internal/preproc_lowercaser.h"
#include "tools/dict_builder/dictionary_encoding.h"

namespace translating::dict_builder {

// Longest phrase on either side, in words (the word-count field of the
// target phrase entries is 4 bits wide).
constexpr int kMaxPhraseWords = 15;

// Longest word on either side, in characters (one coded byte each). The
// loader writes an OCR cache whose prefix table takes 4 KiB per character
// of the longest source word, in a segment of at most 256 MiB, so it
// refuses a dictionary with a word of about 65,000 characters; this bound
// keeps that table within 4 MiB and well inside what the word lists hold.
constexpr int kMaxWordCharacters = 1000;

struct PhrasePair {
  std::vector<std::string> source;
  std::vector<std::string> target;
  double probability = 0;
  int line = 0;
};

// Called with a short progress note every 100,000 lines.
using ProgressFn = std::function<void(const std::string&)>;
// The words a source phrase is looked up as.
using SourceWordsFn = std::function<std::vector<std::string>(absl::string_view phrase)>;

// Lower-cases for `lang` and splits at spaces.
SourceWordsFn LowerCaseWords(const std::string& lang);

// False with "<name>:<line>: <reason>" at the first bad line; nothing is
// added to `chars` for a bad line.
bool ReadPhraseTable(absl::string_view text, const std::string& name,
                     const SourceWordsFn& source_words, CharacterSet* chars,
                     std::vector<PhrasePair>* pairs, std::string* error,
                     const ProgressFn& progress = nullptr);

// Lower-cases text by the rules of a language (a language code), with the
// lower-casing step's own ICU case mapping; text is returned unchanged when
// ICU has no case map for the language. Copies share one case map.
class LowerCaser {
 public:
  explicit LowerCaser(const std::string& lang);
  std::string operator()(absl::string_view text) const;

 private:
  std::shared_ptr<const nlp::CaseMapHolder> case_map_;
};

}  // namespace translating::dict_builder

#endif  // TOOLS_DICT_BUILDER_PHRASE_TABLE_READER_H_
