// Post-edits of neural translations: where a rule's bad target phrase is
// aligned to its source phrase with an attention score of at least the
// rule's threshold, it is replaced by the good target phrase.
//
// The constructor parses an NMTRapidResponseRules file; ok() is false when
// it does not parse. Rules with an empty field or a threshold above 1.0 are
// skipped with a warning. Apply modifies only the DecodeOut it is given.
// Source words and target tokens are n4m-normalised before matching; a
// rule's source and bad target are matched as stored.
#ifndef TRANSLATING_OFFLINE_RAPID_RESPONSE_NMT_RAPID_RESPONSE_H_
#define TRANSLATING_OFFLINE_RAPID_RESPONSE_NMT_RAPID_RESPONSE_H_

#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "translating/offline/rapid_response/decode_out.h"

namespace translating::offline {

struct CompiledNmtRule {
  std::string source;
  std::string bad_target;
  std::string good_target;
  std::string normalized_good_target;
  bool good_contains_bad = false;
  float attention_threshold = 0.0f;
};

class NmtRapidResponseRuleSet {
 public:
  explicit NmtRapidResponseRuleSet(const std::string& nmt_rr_rules_str);

  bool ok() const { return ok_; }
  const std::vector<CompiledNmtRule>& rules() const { return rules_; }

  // Applies every rule in order to `target`, whose align_prob must have one
  // row per source word and one entry per target token in every row (fatal
  // checks otherwise). True when a replacement was made.
  bool Apply(const std::string* source, int num_source_words, DecodeOut* target) const;

 private:
  bool Load(const std::string& nmt_rr_rules_str);

  std::vector<CompiledNmtRule> rules_;
  bool ok_ = false;
};

// End index of `phrase` matched against tokens[start_idx, ...), -1 for
// none: each token must be a prefix of what remains of the phrase, and
// spaces after it in the phrase are skipped. An empty phrase never matches.
// A negative start_idx is a fatal check.
int PhraseMatch(absl::string_view phrase, const std::vector<std::string>& tokens,
                int start_idx);

}  // namespace translating::offline

#endif  // TRANSLATING_OFFLINE_RAPID_RESPONSE_NMT_RAPID_RESPONSE_H_
