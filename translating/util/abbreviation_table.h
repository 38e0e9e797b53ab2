// Abbreviations per language, parsed from a list in the format of
// abbreviation_list.h. Membership is exact and case-sensitive; a language
// without rows has the empty set.
//
// ParseAbbreviationList is meant for compiled-in lists: the table views the
// list's text, which must outlive it; a row that is not two fields, an
// unknown language code and a duplicate row are fatal checks ("Could not
// parse '<line>'", "Could not parse '<code>'", "InsertIfNotPresent(m, value)
// duplicate value: <abbreviation>"). When an allocation fails while a list
// is added, the exception leaves the table as it was.
#ifndef TRANSLATING_UTIL_ABBREVIATION_TABLE_H_
#define TRANSLATING_UTIL_ABBREVIATION_TABLE_H_

#include <ostream>
#include <utility>

#include "absl/container/flat_hash_set.h"
#include "absl/strings/string_view.h"
#include "i18n/languages/language_enum.h"

namespace translating {

class AbbreviationTable {
 public:
  // Adds the rows of list (which must outlive the table) to the table.
  void ParseAbbreviationList(absl::string_view list);

  bool Contains(i18n::languages::Language language, absl::string_view word) const;
  // Number of abbreviations of a language (a walk over the whole table).
  int Count(i18n::languages::Language language) const;

 private:
  // An abbreviation of a language, a view of the list's text.
  struct Entry {
    i18n::languages::Language language;
    absl::string_view word;

    bool operator==(const Entry& other) const {
      return language == other.language && word == other.word;
    }
    template <typename H>
    friend H AbslHashValue(H h, const Entry& e) {
      return H::combine(std::move(h), e.language, e.word);
    }
    friend std::ostream& operator<<(std::ostream& os, const Entry& e) { return os << e.word; }
  };

  // A table of views, sized before it is filled (presized_hash_table.h).
  absl::flat_hash_set<Entry> entries_;
};

}  // namespace translating

#endif  // TRANSLATING_UTIL_ABBREVIATION_TABLE_H_
