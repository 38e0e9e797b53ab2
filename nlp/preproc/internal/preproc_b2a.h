// nlp::PreprocB2A ("PreprocB2A"): rewrites British spellings of English
// requests into American ones from the compiled-in list
// (british_to_american_spellings.h). Requests in other languages are left
// alone.
//
// A token's output text is looked up lower-cased (ASCII); the American form
// follows the token's case: "Colour" -> "Color", "COLOUR" -> "COLOR", any
// other pattern ("colour", "CoLoUr") -> "color". Tokenize (the default
// mode) sets the token text; Annotate (option mode=annotate) adds two
// REPLACEMENT_TEXT labels, the stored lower-case form, then the adjusted
// one (the last label wins in the final form).
//
// Init ends the process on an option other than "mode" or a mode other
// than annotate/tokenize; ValidateOptions reports them.
#ifndef NLP_PREPROC_INTERNAL_PREPROC_B2A_H_
#define NLP_PREPROC_INTERNAL_PREPROC_B2A_H_

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "nlp/preproc/internal/preproc_component.h"

namespace nlp {

class PreprocB2A : public PreprocComponent {
 public:
  void Init(const std::string& options) override;
  bool ValidateOptions(const std::string& options, std::string* error) const override;
  void Tokenize(const ExtendedPreprocOptions& options,
                std::vector<std::unique_ptr<PreprocSegment>>* segments) override;
  void Annotate(const ExtendedPreprocOptions& options,
                std::vector<std::unique_ptr<PreprocSegment>>* segments) override;

 private:
  using SpellingMap = std::unordered_map<std::string, std::string>;
  // The compiled-in list, parsed once per process: every dictionary's
  // pipeline holds an instance, and the list never changes.
  static const SpellingMap& Spellings();
  void LoadSpellings();
  // The stored American form of the token's output text, or null.
  const std::string* Lookup(const std::string& output_text) const;

  const SpellingMap* british_to_american_ = nullptr;
};

}  // namespace nlp

#endif  // NLP_PREPROC_INTERNAL_PREPROC_B2A_H_
