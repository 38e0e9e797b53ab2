/*
 * Keeps a set of (language, word) abbreviation entries. ParseAbbreviationList reads lines of a
 * language code or name and a word. It builds a new presized set holding the old entries plus the
 * new ones, and swaps it in only after every line is read. Contains looks up one pair; Count scans
 * the whole set.
 */
#include "translating/util/abbreviation_table.h"

#include <vector>

#include "absl/strings/str_split.h"
#include "base/logging.h"
#include "i18n/languages/internal/languages.h"
#include "util/gtl/map_util.h"
#include "util/gtl/presized_hash_table.h"

namespace translating {

using i18n::languages::Language;
using i18n::languages::LanguageFromCodeOrName;

void AbbreviationTable::ParseAbbreviationList(absl::string_view list) {
  const std::vector<absl::string_view> lines = absl::StrSplit(list, '\n', absl::SkipEmpty());
  auto grown = gtl::PresizedHashTable<absl::flat_hash_set<Entry>>(entries_.size() + lines.size());
  grown.insert(entries_.begin(), entries_.end());
  for (absl::string_view line : lines) {
    // Empty lines are dropped by the split, so line[0] is in range. Lines starting with '#' are
    // skipped.
    if (line[0] == '#') continue;
    std::vector<absl::string_view> v =
        absl::StrSplit(line, absl::ByAnyChar(" \t"), absl::SkipEmpty());
    // A line without exactly two fields, an unknown language or an entry already present ends the
    // process through a fatal check.
    CHECK(v.size() == 2) << "Could not parse '" << line << "'";
    Language lang;
    CHECK(LanguageFromCodeOrName(v[0], &lang))
        << "Could not parse '" << v[0] << "'";
    gtl::InsertOrDie(&grown, Entry{lang, v[1]});
  }
  entries_.swap(grown);
}

bool AbbreviationTable::Contains(Language language, absl::string_view word) const {
  return entries_.contains(Entry{language, word});
}

int AbbreviationTable::Count(Language language) const {
  int count = 0;
  // Count walks every entry, so its cost grows with the whole table, not with one language.
  for (const Entry& e : entries_) count += e.language == language ? 1 : 0;
  return count;
}

}  // namespace translating
