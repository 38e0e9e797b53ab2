/*
 * Builds the phrase-based fallback rule set from a serialised FallbackToPBRules message and tests
 * sentences against it. The constructor runs Load once and stores its result in ok_. Load sorts
 * each substring rule into the exact or the substring pattern list and keeps the largest word
 * limit. Matches tries the word count first, then the exact patterns, then the substring patterns,
 * and returns at the first hit.
 */
#include "translating/offline/rapid_response/fallback_to_pb.h"

#include <algorithm>

#include "base/logging.h"
#include "i18n/icu/helpers/icu_normalizers.h"
#include "translating/offline/rapid_response/rapid_response_rules.pb.h"

namespace translating::offline {

FallbackToPBRuleSet::FallbackToPBRuleSet(const std::string& fallback_rules_str) {
  ok_ = Load(fallback_rules_str);
}

// A parse failure, an empty pattern or a word limit not above 0 ends loading at once, so rules
// read before it stay stored while ok() reports false. A rule with neither case set only logs a
// warning.
bool FallbackToPBRuleSet::Load(const std::string& fallback_rules_str) {
  FallbackToPBRules fallback_rules_pb;
  if (!fallback_rules_pb.ParseFromString(fallback_rules_str)) {
    LOG(ERROR) << "Check failed: fallback_rules_pb.ParseFromString(fallback_rules_str) ";
    return false;
  }
  for (const FallbackToPBRule& rule : fallback_rules_pb.rules()) {
    if (rule.has_sub_str_match_rule()) {
      const std::string& pattern = rule.sub_str_match_rule().source_pattern();
      if (pattern.empty()) {
        LOG(ERROR) << "Check failed: !pattern.empty() ";
        return false;
      }
      (rule.sub_str_match_rule().exact_match() ? exact_patterns_ : substr_patterns_)
          .push_back(pattern);
    } else if (rule.rule_case() == FallbackToPBRule::kMaxSrcWords) {
      if (!(rule.max_src_words() > 0)) {
        LOG(ERROR) << "Check failed: rule.max_src_words() > 0 ";
        return false;
      }
      // Several word-count rules collapse to the largest limit: limits 2 and 5 keep 5.
      max_src_words_ = std::max(max_src_words_, rule.max_src_words());
    } else {
      LOG(WARNING) << "Rule not set.";
    }
  }
  return true;
}

bool FallbackToPBRuleSet::Matches(absl::string_view text) const {
  // With nothing stored, no text matches and normalisation is skipped.
  if (max_src_words_ == 0 && exact_patterns_.empty() && substr_patterns_.empty()) return false;
  const std::string normalized =
      kelpicu::NormalizeN4M(text.data(), static_cast<int32_t>(text.size()));
  if (max_src_words_ > 0) {
    // Pieces are counted on the raw text as spaces plus one, so "one  two" with two spaces counts
    // 3 and an empty text counts 1.
    const int64_t pieces = std::count(text.begin(), text.end(), ' ') + 1;
    if (pieces <= max_src_words_) return true;
  }
  // Stored patterns are compared as written against the normalised text; an exact pattern must
  // equal all of it.
  for (const std::string& pattern : exact_patterns_) {
    if (pattern == normalized) return true;
  }
  for (const std::string& pattern : substr_patterns_) {
    if (normalized.find(pattern) != std::string::npos) return true;
  }
  return false;
}

}  // namespace translating::offline
