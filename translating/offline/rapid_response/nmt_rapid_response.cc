/*
 * Applies neural post-edit rules to one decoded sentence. Load keeps the well-formed rules and
 * precomputes each one's normalised good target and whether that contains the bad target. Apply
 * normalises source words and target tokens once. Then, for each rule, FindAllSpans finds source
 * spans and PhraseMatch finds bad-target matches in the tokens. SpanScore scores each match
 * against the spans, and the first span reaching the threshold triggers Replace, which shrinks
 * tokens, normalised tokens and every attention row in step. Rules run in file order, so later
 * rules see earlier replacements.
 */
#include "translating/offline/rapid_response/nmt_rapid_response.h"

#include <set>
#include <utility>

#include "absl/strings/match.h"
#include "absl/types/span.h"
#include "base/logging.h"
#include "i18n/icu/helpers/icu_normalizers.h"
#include "translating/offline/rapid_response/rapid_response_rules.pb.h"

namespace translating::offline {
namespace {

std::string Normalize(absl::string_view text) {
  return kelpicu::NormalizeN4M(text.data(), static_cast<int32_t>(text.size()));
}

using Spans = std::set<std::pair<int, int>>;

// Every [start, end) where `phrase` matches in `tokens`.
Spans FindAllSpans(absl::string_view phrase, const std::vector<std::string>& tokens) {
  // Each start index yields at most one span, so every inserted pair is new.
  Spans spans;
  for (int i = 0; i < static_cast<int>(tokens.size()); ++i) {
    const int end_idx = PhraseMatch(phrase, tokens, i);
    if (end_idx < 0) continue;
    CHECK(end_idx > i);
    CHECK(spans.insert(std::make_pair(i, end_idx)).second);
  }
  return spans;
}

// Sum of the attention of the source span's words on target tokens
// [start_idx, end_idx), divided by the number of target tokens.
float SpanScore(const DecodeOut& target, const std::pair<int, int>& src_span, int start_idx,
                int end_idx) {
  // Rows of a multi-word source span add up, so the score can exceed 1. Example: one source row
  // with weights 0.75 and 0.25 on target [1, 3) gives 1.0 / 2 = 0.5.
  CHECK(end_idx > start_idx);
  float sum = 0.0f;
  for (int j = src_span.first; j < src_span.second; ++j) {
    for (int k = start_idx; k < end_idx; ++k) sum += target.align_prob[j][k];
  }
  return sum / static_cast<float>(end_idx - start_idx);
}

// Merges target tokens [first, second) into one token `good` (and `normalized` in T).
void Replace(const std::pair<int, int>& trg_span, const CompiledNmtRule& rule, DecodeOut* target,
             std::vector<std::string>* normalized_tokens) {
  CHECK(trg_span.second > trg_span.first);
  const int span_len = trg_span.second - trg_span.first;
  CHECK(span_len > 0);
  // The merged column takes the mean of the span's columns (0.75 and 0.25 become 0.5), and the
  // erase shifts later columns left so each row keeps one entry per token.
  for (std::vector<float>& row : target->align_prob) {
    float sum = 0.0f;
    for (int k = trg_span.first; k < trg_span.second; ++k) sum += row[k];
    row[trg_span.first] = sum / static_cast<float>(span_len);
    row.erase(row.begin() + trg_span.first + 1, row.begin() + trg_span.second);
  }
  target->tokens[trg_span.first] = rule.good_target;
  target->tokens.erase(target->tokens.begin() + trg_span.first + 1,
                       target->tokens.begin() + trg_span.second);
  (*normalized_tokens)[trg_span.first] = rule.normalized_good_target;
  normalized_tokens->erase(normalized_tokens->begin() + trg_span.first + 1,
                           normalized_tokens->begin() + trg_span.second);
}

}  // namespace

int PhraseMatch(absl::string_view phrase, const std::vector<std::string>& tokens,
                int start_idx) {
  CHECK(start_idx >= 0);
  if (phrase.empty()) return -1;
  absl::string_view rest = phrase;
  for (int k = start_idx; k < static_cast<int>(tokens.size()); ++k) {
    // Tokens need not end at a space in the phrase: "xy z" matches x, y, z, because "x" is a
    // prefix and the remainder "y z" needs no leading space.
    if (!absl::StartsWith(rest, tokens[k])) return -1;
    rest.remove_prefix(tokens[k].size());
    // Success needs the phrase to end exactly at a token's end. If phrase text is still left when
    // the tokens run out, the result is -1.
    if (rest.empty()) return k + 1;
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  }
  return -1;
}

NmtRapidResponseRuleSet::NmtRapidResponseRuleSet(const std::string& nmt_rr_rules_str) {
  ok_ = Load(nmt_rr_rules_str);
}

// After a successful parse this always returns true, because malformed rules are skipped rather
// than failing the load. A threshold of exactly 1.0 is kept.
bool NmtRapidResponseRuleSet::Load(const std::string& nmt_rr_rules_str) {
  NMTRapidResponseRules nmt_rr_rules;
  if (!nmt_rr_rules.ParseFromString(nmt_rr_rules_str)) {
    LOG(ERROR) << "Check failed: nmt_rr_rules.ParseFromString(nmt_rr_rules_str) ";
    return false;
  }
  for (const NMTRapidResponseRule& rule : nmt_rr_rules.rules()) {
    if (rule.source().empty()) {
      LOG(WARNING) << "Rule ignored: source is empty.";
    } else if (rule.bad_target().empty()) {
      LOG(WARNING) << "Rule ignored: bad target is empty.";
    } else if (rule.good_target().empty()) {
      LOG(WARNING) << "Rule ignored: good target is empty.";
    } else if (rule.attention_threshold() > 1.0f) {
      LOG(WARNING) << "Rule ignored: attent threshold is greater than 1.0.";
    } else {
      CompiledNmtRule compiled;
      compiled.source = rule.source();
      compiled.bad_target = rule.bad_target();
      compiled.good_target = rule.good_target();
      compiled.normalized_good_target = Normalize(rule.good_target());
      // The test runs on the normalised good target: "Very Bad Thing" becomes "very bad thing",
      // which contains "bad".
      compiled.good_contains_bad =
          absl::StrContains(compiled.normalized_good_target, compiled.bad_target);
      compiled.attention_threshold = rule.attention_threshold();
      rules_.push_back(std::move(compiled));
    }
  }
  return true;
}

bool NmtRapidResponseRuleSet::Apply(const std::string* source_words, int num_source_words,
                                    DecodeOut* target) const {
  // With no rules, the shape checks below are never reached.
  if (rules_.empty()) return false;
  CHECK_NOTNULL(target);
  const absl::Span<const std::string> source(source_words, num_source_words);
  CHECK(target->align_prob.size() == source.size());
  for (const std::vector<float>& row : target->align_prob) {
    CHECK(row.size() == target->tokens.size());
  }
  std::vector<std::string> normalized_source;
  for (const std::string& word : source) normalized_source.push_back(Normalize(word));
  std::vector<std::string> normalized_tokens;
  for (const std::string& token : target->tokens) normalized_tokens.push_back(Normalize(token));

  bool changed = false;
  for (const CompiledNmtRule& rule : rules_) {
    const Spans src_spans = FindAllSpans(rule.source, normalized_source);
    if (src_spans.empty()) continue;
    // The token count can fall inside this loop when Replace merges a span. The bound is read
    // again on each pass, and i steps past the merged token.
    for (int i = 0; i < static_cast<int>(normalized_tokens.size()); ++i) {
      const int end_idx = PhraseMatch(rule.bad_target, normalized_tokens, i);
      if (end_idx < 0) continue;
      CHECK(end_idx > i);
      // A bad match lying wholly inside an occurrence of the good target is left alone, so text
      // that already shows the correction is not rewritten.
      if (rule.good_contains_bad) {
        bool inside_good = false;
        for (const auto& [a, b] : FindAllSpans(rule.normalized_good_target, normalized_tokens)) {
          if (a <= i && b >= end_idx) inside_good = true;
        }
        if (inside_good) continue;
      }
      // Only the first source span whose score reaches the threshold is used. An equal score
      // counts as a hit.
      for (const std::pair<int, int>& src_span : src_spans) {
        if (SpanScore(*target, src_span, i, end_idx) >= rule.attention_threshold) {
          Replace({i, end_idx}, rule, target, &normalized_tokens);
          changed = true;
          break;
        }
      }
    }
  }
  return changed;
}

}  // namespace translating::offline
