#include "translating/util/abbreviation_table.h"

#include <vector>

#include "absl/strings/str_split.h"
#include "base/logging.h"
#include "i18n/languages/internal/languages.h"
#include "util/gtl/map_util.h"

namespace translating {

using i18n::languages::Language;
using i18n::languages::LanguageFromCodeOrName;

void AbbreviationTable::ParseAbbreviationList(absl::string_view list) {
  for (absl::string_view line : absl::StrSplit(list, '\n', absl::SkipEmpty())) {
    if (line[0] == '#') continue;
    std::vector<absl::string_view> v =
        absl::StrSplit(line, absl::ByAnyChar(" \t"), absl::SkipEmpty());
    CHECK(v.size() == 2) << "Could not parse '" << line << "'";
    Language lang;
    CHECK(LanguageFromCodeOrName(v[0], &lang))
        << "Could not parse '" << v[0] << "'";
    gtl::InsertOrDie(&sets_[lang], std::string(v[1]));
  }
}

bool AbbreviationTable::Contains(Language language, absl::string_view word) const {
  auto it = sets_.find(language);
  return it != sets_.end() && it->second.contains(word);
}

int AbbreviationTable::Count(Language language) const {
  auto it = sets_.find(language);
  return it == sets_.end() ? 0 : static_cast<int>(it->second.size());
}

}  // namespace translating
