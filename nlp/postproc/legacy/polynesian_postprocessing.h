// PolynesianPostProcessor: the Latin post-processor that, for Hawaiian and
// Samoan, writes an ASCII apostrophe before an ASCII vowel as the okina
// (U+02BB). Inside a word the change is unconditional; a word-initial one
// stays only when the word (ASCII-lowercased) is on the language's
// okina-initial whitelist. Other languages get an empty whitelist and an
// ERROR line per such word. Reached only through an explicit spec.
// Registered component: nlp::PolynesianPostprocessor.
#ifndef NLP_POSTPROC_LEGACY_POLYNESIAN_POSTPROCESSING_H_
#define NLP_POSTPROC_LEGACY_POLYNESIAN_POSTPROCESSING_H_

#include <set>
#include <string>

#include "absl/strings/string_view.h"
#include "nlp/postproc/legacy/latin_postprocessing.h"

namespace nlp {
namespace legacy_postproc {

class PolynesianPostProcessor : public LatinPostProcessor {
 public:
  explicit PolynesianPostProcessor(int lang) : LatinPostProcessor(lang) {}

  // Both strings of the token become NormalizeOkina of its output form.
  bool FinishToken(PreprocTextToken* token) override;
  std::string NormalizeOkina(absl::string_view word) const;
  const std::set<std::string>& OkinaInitialWhitelist() const;
};

}  // namespace legacy_postproc

class PolynesianPostprocessor
    : public LanguagePostprocComponent<legacy_postproc::PolynesianPostProcessor> {};

}  // namespace nlp

#endif  // NLP_POSTPROC_LEGACY_POLYNESIAN_POSTPROCESSING_H_
