/*
 * Strips a word's ending when the next word begins with the paired start, using the four
 * ending:start pairs in kRules.
 */
#include "nlp/preproc/internal/tamil_ending_stripping.h"

#include <utility>
#include <vector>

#include "absl/strings/match.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "base/logging.h"

namespace nlp {
namespace {

// Ending:start pairs, comma-separated.
constexpr char kRules[] =
    "\u0B95\u0BCD:\u0B95,\u0B9A\u0BCD:\u0B9A,\u0BA4\u0BCD:\u0BA4,\u0BAA\u0BCD:\u0BAA";

}  // namespace

bool StripTamilEndings(absl::string_view text, std::string* output) {
  output->clear();
  // kRules is parsed again on every call; the CHECK ends the process on an entry that is not
  // exactly one ending and one start.
  std::vector<std::pair<std::string, std::string>> rules;
  for (absl::string_view rule : absl::StrSplit(kRules, ',')) {
    const std::vector<std::string> pairs = absl::StrSplit(rule, ':');
    CHECK_EQ(2, pairs.size());
    rules.emplace_back(pairs[0], pairs[1]);
  }
  std::vector<std::string> words = absl::StrSplit(text, ' ', absl::SkipEmpty());
  // Writing i + 1 < size keeps the unsigned bound from wrapping when there are no words.
  for (size_t i = 0; i + 1 < words.size(); ++i) {
    for (const auto& [ending, start] : rules) {
      if (!absl::EndsWith(words[i], ending) || !absl::StartsWith(words[i + 1], start)) continue;
      VLOG(2) << "Stripping ending: " << ending;
      words[i].resize(words[i].size() - ending.size());
      VLOG(2) << "Final string: " << words[i];
      // At most one ending is stripped per word.
      break;
    }
  }
  *output = absl::StrJoin(words, " ");
  return true;
}

}  // namespace nlp
