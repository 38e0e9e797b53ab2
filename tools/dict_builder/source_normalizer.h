// Source phrases as the phrase-based road will look them up: the text
// prepared as the road prepares a sentence (PreprocessForPhraseRoad) for
// the decoder options the builder writes (DecoderOptionsVersion: for most
// languages "upp" becomes "upp_noseg"; Japanese, Chinese, Korean and Thai
// keep the segmenting "upp" and are cut into words by the built-in
// segmenter), then split at white space. The pipeline tokenises ("e-mail"
// becomes "e - mail") and, with the default todo, lower-cases.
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
  // Null with *error when the pipeline cannot be built, the todo names a
  // step it does not have, or the language code is unknown.
  static std::unique_ptr<SourceNormalizer> Create(const std::string& source_lang,
                                                  const std::string& todo, std::string* error);
  ~SourceNormalizer();

  std::vector<std::string> Words(absl::string_view phrase) const;

 private:
  SourceNormalizer() = default;
  std::unique_ptr<ExtendedPreprocessor> preprocessor_;
  std::string source_lang_;
  int32_t language_ = 0;
  uint16_t options_version_ = 0;
  std::string todo_;
};

}  // namespace translating::dict_builder

#endif  // TOOLS_DICT_BUILDER_SOURCE_NORMALIZER_H_
