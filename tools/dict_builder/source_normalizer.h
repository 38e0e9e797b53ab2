// Source phrases as the phrase-based road will look them up: the text
// prepared as the road prepares a sentence (PreprocessForPhraseRoad) for
// the decoder options the builder writes (DecoderOptionsVersion: for most
// languages "upp" becomes "upp_noseg"; Japanese, Chinese, Korean and Thai
// keep the segmenting "upp" and are cut into words by the built-in
// segmenter), then split at white space. The pipeline tokenises ("e-mail"
// becomes "e - mail") and, with the default todo, lower-cases; with a
// compound model it holds the decompounding step too. The word reorderer's
// step is left out: a table's phrases are fragments, written in the order
// the decoder sees them.
//
// An elided word of the table ("l'" in "l' eau" or alone) is preprocessed
// as a sentence writes it, joined to the word after it: the tokeniser splits
// "l'eau" into "l'" and "eau", but reads a lone "l'" as "l" and a closing
// quote. A word counts as elided when it ends in an apostrophe (' or U+2019)
// and the tokeniser splits it off a following word; others ("dogs'", "j'",
// which the tokeniser keeps with its word: "j'ai") are left as written.
#ifndef TOOLS_DICT_BUILDER_SOURCE_NORMALIZER_H_
#define TOOLS_DICT_BUILDER_SOURCE_NORMALIZER_H_

#include <memory>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"

class ExtendedPreprocessor;

namespace translating::dict_builder {

class SourceNormalizer {
 public:
  // `reorder_step` is the dictionary's word reorderer step (empty when it
  // has none). Null with *error when the pipeline cannot be built, the todo
  // names a step it does not have, or the language code is unknown.
  static std::unique_ptr<SourceNormalizer> Create(const std::string& source_lang,
                                                  const std::string& todo,
                                                  const std::string& compound_model,
                                                  const std::string& reorder_step,
                                                  std::string* error);
  ~SourceNormalizer();

  std::vector<std::string> Words(absl::string_view phrase) const;

 private:
  SourceNormalizer() = default;
  // The preprocessed text's words.
  std::vector<std::string> Split(absl::string_view text) const;
  bool IsElidedWord(absl::string_view word) const;

  std::unique_ptr<ExtendedPreprocessor> preprocessor_;
  std::string source_lang_;
  int32_t language_ = 0;
  uint16_t options_version_ = 0;
  std::string todo_;
};

}  // namespace translating::dict_builder

#endif  // TOOLS_DICT_BUILDER_SOURCE_NORMALIZER_H_
