// ArabicPostProcessor: the base pipeline with its own Finish for Arabic
// script: "@" at the start of a token glues it to the token before, "@" at
// the end glues the next token to it (a lone "@" stays and changes nothing;
// the glue never crosses units), and the ASCII comma, semicolon, question
// mark and percent sign become their Arabic forms inside every token.
// Registered component: nlp::ArabicPostprocessor.
#ifndef NLP_POSTPROC_LEGACY_ARABIC_POSTPROCESSING_H_
#define NLP_POSTPROC_LEGACY_ARABIC_POSTPROCESSING_H_

#include <string>

#include "absl/container/flat_hash_map.h"
#include "absl/strings/string_view.h"
#include "nlp/postproc/legacy/language_postproc_component.h"
#include "nlp/postproc/legacy/postprocessing.h"

namespace nlp {
namespace legacy_postproc {

class ArabicPostProcessor : public BasePostProcessor {
 public:
  explicit ArabicPostProcessor(int lang);

  bool Finish(PreprocText* text) override;
  // Appends `text` to *out with every mapped character replaced; returns
  // whether *out differs from `text`.
  bool MapCharacters(absl::string_view text, std::string* out) const;

 private:
  absl::flat_hash_map<std::string, std::string> punctuation_map_;
};

}  // namespace legacy_postproc

class ArabicPostprocessor
    : public LanguagePostprocComponent<legacy_postproc::ArabicPostProcessor> {};

}  // namespace nlp

#endif  // NLP_POSTPROC_LEGACY_ARABIC_POSTPROCESSING_H_
