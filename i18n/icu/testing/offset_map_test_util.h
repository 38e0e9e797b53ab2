// Test support: the fine edits of an OffsetMap as one line, "C n" for a copy,
// "I n" for an insertion, "D n" for a deletion and "R m,k" for a replacement
// of m bytes by k, separated by spaces ("" for an empty map).
#ifndef I18N_ICU_TESTING_OFFSET_MAP_TEST_UTIL_H_
#define I18N_ICU_TESTING_OFFSET_MAP_TEST_UTIL_H_

#include <string>
#include <vector>

#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "i18n/icu/offsetmap.h"

namespace offset_map_testing {

inline std::string EditsText(const OffsetMap& map) {
  std::vector<std::string> out;
  icu::Edits::Iterator it = map.edits().getFineIterator();
  UErrorCode status = U_ZERO_ERROR;
  while (it.next(status)) {
    if (!it.hasChange()) {
      out.push_back(absl::StrCat("C", it.oldLength()));
    } else if (it.oldLength() == 0) {
      out.push_back(absl::StrCat("I", it.newLength()));
    } else if (it.newLength() == 0) {
      out.push_back(absl::StrCat("D", it.oldLength()));
    } else {
      out.push_back(absl::StrCat("R", it.oldLength(), ",", it.newLength()));
    }
  }
  return absl::StrJoin(out, " ");
}

}  // namespace offset_map_testing

#endif  // I18N_ICU_TESTING_OFFSET_MAP_TEST_UTIL_H_
