/*
 * Parses the script override table into a hash map from code point to script. Parsing takes two
 * passes. First, the lines become ranges while their code points are counted. Then a map presized
 * to that count is filled one code point at a time.
 */
#include "nlp/preproc/upp2/script_override_table.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/numbers.h"
#include "absl/strings/str_format.h"
#include "absl/strings/str_split.h"
#include "base/logging.h"
#include "nlp/preproc/upp2/check_text.h"
#include "util/gtl/presized_hash_table.h"

namespace nlp {
namespace universal_preprocessor {
namespace {

constexpr char kScriptOverrideTable[] =
#include "nlp/preproc/upp2/script_override_table.inc"
    ;

}  // namespace

// Subtracting one excludes the terminating NUL of the literal.
absl::string_view ScriptOverrideTableText() {
  return absl::string_view(kScriptOverrideTable, sizeof(kScriptOverrideTable) - 1);
}

ScriptOverrideMap BuildScriptOverrideMap(absl::string_view table) {
  // The ranges first, then a map sized for all their code points, so that
  // filling it allocates nothing (presized_hash_table.h).
  struct Range {
    int32_t from;
    int32_t to;
    UnicodeScript script;
  };
  std::vector<Range> ranges;
  size_t code_points = 0;
  for (absl::string_view line : absl::StrSplit(table, '\n')) {
    if (line.empty() || line[0] == '#') continue;
    // SkipEmpty makes a run of tabs act as one separator.
    std::vector<absl::string_view> v = absl::StrSplit(line, '\t', absl::SkipEmpty());
    CHECK(3 == v.size()) << "Could not parse '" << line << "'";
    // A line with a single code point has no "..", so the second half is empty and the range ends
    // where it starts. For example, "0041..0043" yields three code points.
    std::pair<absl::string_view, absl::string_view> p = absl::StrSplit(v[0], "..");
    int32_t from = 0;
    int32_t to = 0;
    CHECK_WITH_TEXT(absl::SimpleHexAtoi(p.first, &from),
                    "strings::safe_strto32_base(p.first, &from, 16)")
        << "Could not parse range: " << v[0];
    CHECK_WITH_TEXT(absl::SimpleHexAtoi(p.second.empty() ? p.first : p.second, &to),
                    "strings::safe_strto32_base(p.second.empty() ? p.first : p.second, &to, 16)")
        << "Could not parse range: " << v[0];
    // Only the second field, the old script name, is stored; the third is never read.
    ranges.push_back({from, to, UnicodeScriptFromName(std::string(v[1]).c_str())});
    // A reversed range adds nothing here, and its fill loop below runs zero times.
    if (to >= from) code_points += static_cast<size_t>(to - from) + 1;
  }
  auto map = gtl::PresizedHashTable<ScriptOverrideMap>(code_points);
  for (const Range& range : ranges) {
    for (int32_t cp = range.from; cp <= range.to; ++cp) {
      if (VLOG_IS_ON(4)) {
        VLOG(4) << absl::StrFormat("%04x\t%s\n", cp,
                                   range.script < UScript_NUM_SCRIPTS
                                       ? UnicodeScriptName(range.script)
                                       : "(none)");
      }
      // Any code point listed twice, within one line or across lines, is fatal.
      CHECK_WITH_TEXT(map.emplace(cp, range.script).second, "InsertIfNotPresent(m, key, data)")
          << "duplicate key: " << cp;
    }
  }
  return map;
}

}  // namespace universal_preprocessor
}  // namespace nlp
