// The script override table: code points whose script the universal
// preprocessor keeps from the earlier script tables (4,484 code points, all
// below U+10000).
//
// Table text: "\n"-separated lines; empty lines and lines starting with '#'
// are comments; every other line holds three fields separated by runs of
// tabs: a hexadecimal code point or inclusive range "first..last", the old
// script name (the value stored) and the new script name (ignored).
//
// BuildScriptOverrideMap parses a table; the table is compiled in, so a
// malformed line, an unparsable number or a duplicated code point ends the
// process.
#ifndef NLP_PREPROC_UPP2_SCRIPT_OVERRIDE_TABLE_H_
#define NLP_PREPROC_UPP2_SCRIPT_OVERRIDE_TABLE_H_

#include "absl/container/flat_hash_map.h"
#include "absl/strings/string_view.h"
#include "util/utf8/internal/char32.h"
#include "util/utf8/proptables/script_enum.h"

namespace nlp {
namespace universal_preprocessor {

using ScriptOverrideMap = absl::flat_hash_map<char32, UnicodeScript>;

// The compiled-in table text.
absl::string_view ScriptOverrideTableText();

ScriptOverrideMap BuildScriptOverrideMap(absl::string_view table);
inline ScriptOverrideMap BuildScriptOverrideMap() {
  return BuildScriptOverrideMap(ScriptOverrideTableText());
}

}  // namespace universal_preprocessor
}  // namespace nlp

#endif  // NLP_PREPROC_UPP2_SCRIPT_OVERRIDE_TABLE_H_
