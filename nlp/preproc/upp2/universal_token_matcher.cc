/*
 * Keeps listed tokens in a hash map keyed by a fingerprint of each token's normalised form, so
 * texts that normalise alike share one bucket. Load parses the list line by line and appends
 * entries to their buckets. Match hashes the text the same way and accepts the first entry in that
 * bucket that passes the language and case checks. Until Load has run, Match returns false.
 */
#include "nlp/preproc/upp2/universal_token_matcher.h"

#include "absl/strings/numbers.h"
#include "absl/strings/str_split.h"
#include "base/logging.h"
#include "nlp/preproc/upp2/check_text.h"
#include "i18n/icu/helpers/icu_normalizers.h"
#include "i18n/languages/language_enum.h"
#include "nlp/components/component_utilities.h"
#include "nlp/morva/nlp/languages.h"
#include "util/hash/string_hash.h"

namespace nlp {
namespace universal_preprocessor {

UniversalTokenMatcher::UniversalTokenMatcher() {
  // The load factor is set before reserve, so the reservation sizes the buckets for that many keys
  // at one key per bucket.
  entries_.max_load_factor(1.0);
  entries_.reserve(193);
}

// Load and Match both hash through this function, so any text that normalises to the same form as
// a listed token reaches its bucket.
uint64_t UniversalTokenMatcher::Key(absl::string_view text) {
  return Fingerprint64(
      kelpicu::NormalizeN4M(text.data(), static_cast<int32_t>(text.size())));
}

// Clearing first makes each Load replace the earlier entries. Fields split on runs of spaces and
// tabs: language, token, then optional options; further fields are ignored.
void UniversalTokenMatcher::Load(absl::string_view list) {
  entries_.clear();
  for (absl::string_view line : absl::StrSplit(list, '\n')) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<absl::string_view> v = absl::StrSplit(line, absl::ByAnyChar(" \t"),
                                                      absl::SkipEmpty());
    CHECK(v.size() >= 2) << "Could not parse '" << line << "'";
    morva_nlp::Language lang;
    CHECK(morva_nlp::Languages::LanguageFromCodeOrName(v[0], &lang))
        << "Could not parse '" << v[0] << "'";
    TokenEntry entry;
    entry.language = lang;
    entry.token = std::string(v[1]);
    if (v.size() >= 3) {
      ComponentOptionPairs pairs;
      ParseComponentOptions(v[2], &pairs);
      for (const auto& pair : pairs) {
        if (pair.first != "is_case_sensitive") LOG(FATAL) << "Unknown option: " << pair.first;
        CHECK_WITH_TEXT(absl::SimpleAtob(pair.second, &entry.is_case_sensitive),
                        "strings::safe_strtob(value, &is_case_sensitive)");
      }
    }
    // Entries sharing a key sit side by side; duplicates are kept and each counts in size().
    entries_[Key(entry.token)].push_back(std::move(entry));
  }
}

bool UniversalTokenMatcher::Match(absl::string_view text) const {
  return Match(i18n::languages::UNKNOWN_LANGUAGE, text);
}

bool UniversalTokenMatcher::Match(int language, absl::string_view text) const {
  auto it = entries_.find(Key(text));
  if (it == entries_.end()) return false;
  for (const TokenEntry& entry : it->second) {
    if (language != i18n::languages::UNKNOWN_LANGUAGE && entry.language != language) continue;
    // A case-insensitive entry matches on its bucket alone; a case-sensitive one also needs
    // identical bytes, so with "Bar" listed that way, "bar" reaches the bucket but fails here.
    if (entry.is_case_sensitive && entry.token != text) continue;
    return true;
  }
  return false;
}

size_t UniversalTokenMatcher::size() const {
  size_t n = 0;
  // Counts entries across buckets, not distinct keys.
  for (const auto& entry : entries_) n += entry.second.size();
  return n;
}

}  // namespace universal_preprocessor
}  // namespace nlp
