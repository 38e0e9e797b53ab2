// Abbreviations per language, parsed from a list in the format of
// abbreviation_list.h. Membership is exact and case-sensitive; a language
// without rows has the empty set.
//
// ParseAbbreviationList is meant for compiled-in lists: a row that is not
// two fields, an unknown language code and a duplicate row are fatal checks
// ("Could not parse '<line>'", "Could not parse '<code>'",
// "InsertIfNotPresent(m, value) duplicate value: <abbreviation>").
#ifndef TRANSLATING_UTIL_ABBREVIATION_TABLE_H_
#define TRANSLATING_UTIL_ABBREVIATION_TABLE_H_

#include <string>

#include "absl/container/flat_hash_map.h"
#include "absl/container/flat_hash_set.h"
#include "absl/strings/string_view.h"
#include "i18n/languages/language_enum.h"

namespace translating {

class AbbreviationTable {
 public:
  // Adds the rows of list to the table.
  void ParseAbbreviationList(absl::string_view list);

  bool Contains(i18n::languages::Language language, absl::string_view word) const;
  // Number of abbreviations of a language.
  int Count(i18n::languages::Language language) const;

 private:
  absl::flat_hash_map<i18n::languages::Language, absl::flat_hash_set<std::string>> sets_;
};

}  // namespace translating

#endif  // TRANSLATING_UTIL_ABBREVIATION_TABLE_H_
