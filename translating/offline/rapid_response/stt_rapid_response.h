// Fixed translations of whole input texts (speech-to-text answers).
//
// The constructor parses an STTRapidResponseRules file; ok() is false when
// it does not parse or names a source twice (logged). Lookup matches the
// whole text byte for byte. Read-only once built.
#ifndef TRANSLATING_OFFLINE_RAPID_RESPONSE_STT_RAPID_RESPONSE_H_
#define TRANSLATING_OFFLINE_RAPID_RESPONSE_STT_RAPID_RESPONSE_H_

#include <string>
#include <unordered_map>

#include "absl/strings/string_view.h"

namespace translating::offline {

class SttRapidResponseRuleSet {
 public:
  explicit SttRapidResponseRuleSet(const std::string& stt_rr_rules_str);

  bool ok() const { return ok_; }
  // True and *target set when a rule's source equals `text`; target must
  // not be null.
  bool Lookup(absl::string_view text, std::string* target) const;

 private:
  bool Load(const std::string& stt_rr_rules_str);

  std::unordered_map<std::string, std::string> rules_;
  bool ok_ = false;
};

}  // namespace translating::offline

#endif  // TRANSLATING_OFFLINE_RAPID_RESPONSE_STT_RAPID_RESPONSE_H_
