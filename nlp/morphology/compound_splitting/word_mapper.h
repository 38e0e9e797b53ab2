// WordMapper: brings a word into the form under which the compound model
// stores it. The only spec is "ALL/lc=yes" (every language, lower-case);
// any other spec ends the process. Map is stateless and thread-safe.
#ifndef NLP_MORPHOLOGY_COMPOUND_SPLITTING_WORD_MAPPER_H_
#define NLP_MORPHOLOGY_COMPOUND_SPLITTING_WORD_MAPPER_H_

#include <cstdint>
#include <string>

#include "absl/strings/string_view.h"

namespace nlp {

class WordMapper {
 public:
  static constexpr char kSpec[] = "ALL/lc=yes";

  explicit WordMapper(absl::string_view s);

  // The lower-case form of `text` (the language is ignored); invalid UTF-8
  // is coerced as UniLib::LowercaseString does.
  std::string Map(int32_t language, absl::string_view text) const;
};

}  // namespace nlp

#endif  // NLP_MORPHOLOGY_COMPOUND_SPLITTING_WORD_MAPPER_H_
