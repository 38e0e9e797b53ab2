// Rules that send a sentence to the phrase-based decoder: sentences of at
// most max_src_words space-separated pieces, sentences equal to an exact
// pattern and sentences containing a substring pattern (patterns compared
// with the n4m-normalised sentence).
//
// The constructor parses a FallbackToPBRules file; ok() is false when it
// does not parse or holds a rule with an empty pattern or a max_src_words
// not above 0 (the reason is logged). Read-only once built.
#ifndef TRANSLATING_OFFLINE_RAPID_RESPONSE_FALLBACK_TO_PB_H_
#define TRANSLATING_OFFLINE_RAPID_RESPONSE_FALLBACK_TO_PB_H_

#include <cstdint>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"

namespace translating::offline {

class FallbackToPBRuleSet {
 public:
  explicit FallbackToPBRuleSet(const std::string& fallback_rules_str);

  bool ok() const { return ok_; }
  bool Matches(absl::string_view text) const;

  const std::vector<std::string>& exact_patterns() const { return exact_patterns_; }
  const std::vector<std::string>& substr_patterns() const { return substr_patterns_; }
  int32_t max_src_words() const { return max_src_words_; }

 private:
  bool Load(const std::string& fallback_rules_str);

  std::vector<std::string> exact_patterns_;
  std::vector<std::string> substr_patterns_;
  int32_t max_src_words_ = 0;
  bool ok_ = false;
};

}  // namespace translating::offline

#endif  // TRANSLATING_OFFLINE_RAPID_RESPONSE_FALLBACK_TO_PB_H_
