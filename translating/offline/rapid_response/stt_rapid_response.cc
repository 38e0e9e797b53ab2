/*
 * Loads whole-text speech answers from a serialised STTRapidResponseRules message into a hash map
 * from source to target, and looks texts up in it. The constructor stores Load's result in ok_.
 * Load stops at the first repeated source, keeping the rules read before it, and logs that source
 * escaped. Lookup writes the stored target only on an exact byte match.
 */
#include "translating/offline/rapid_response/stt_rapid_response.h"

#include "base/log_escape.h"
#include "base/logging.h"
#include "translating/offline/rapid_response/rapid_response_rules.pb.h"

namespace translating::offline {

SttRapidResponseRuleSet::SttRapidResponseRuleSet(const std::string& stt_rr_rules_str) {
  ok_ = Load(stt_rr_rules_str);
}

bool SttRapidResponseRuleSet::Load(const std::string& stt_rr_rules_str) {
  STTRapidResponseRules stt_rr_rules;
  if (!stt_rr_rules.ParseFromString(stt_rr_rules_str)) {
    LOG(ERROR) << "Check failed: stt_rr_rules.ParseFromString(stt_rr_rules_str) ";
    return false;
  }
  for (const STTRapidResponseRule& rule : stt_rr_rules.rules()) {
    if (!rules_.emplace(rule.source(), rule.target()).second) {
      LOG(ERROR) << "Check failed: rules_.emplace(rule.source(), rule.target()).second "
                 << "Duplication of source: " << base::EscapeForLog(rule.source());
      return false;
    }
  }
  return true;
}

bool SttRapidResponseRuleSet::Lookup(absl::string_view text, std::string* target) const {
  // The check runs before the search, so a null target dies even when no rule would match.
  CHECK(target);
  const auto it = rules_.find(std::string(text));
  if (it == rules_.end()) return false;
  *target = it->second;
  return true;
}

}  // namespace translating::offline
