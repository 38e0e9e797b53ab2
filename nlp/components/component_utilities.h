// The grammar of component spec lists and option texts.
//
//   spec list:   specs separated by ','; empty entries are dropped.
//   spec:        type["/"short_name][":" option text]
//   option text: key[=value] pairs separated by ':'. Double quotes protect
//                separators; inside a value a quoted stretch loses its
//                quotes and "" stands for one double quote.
//   raw value:   key=#BINDATA#<decimal length>:<exactly length raw bytes>;
//                the bytes are taken as they are (quotes, separators, NULs).
//
// Parsed option lists hold the raw-value pairs first (in text order), then
// the other pairs (in text order).
//
// Every operation has two forms. The one without an error argument is for
// compiled-in texts: a malformed text ends the process with a fatal check.
// The one with `std::string* error` is for texts read from files: it never
// ends the process and never reads outside the text; on a malformed text it
// stores the reason in *error and returns false (the outputs are then
// unspecified).
#ifndef NLP_COMPONENTS_COMPONENT_UTILITIES_H_
#define NLP_COMPONENTS_COMPONENT_UTILITIES_H_

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/string_view.h"

using ComponentOptionPairs = std::vector<std::pair<std::string, std::string>>;

// Clears *pairs and fills it with the (key, value) pairs of `text`, cut at
// `separator`. *raw_pairs (when given) receives how many leading pairs of
// the result hold raw "#BINDATA#" values.
void SplitKeyValuePairs(absl::string_view text, char separator, ComponentOptionPairs* pairs);
bool SplitKeyValuePairs(absl::string_view text, char separator, ComponentOptionPairs* pairs,
                        std::string* error, int* raw_pairs = nullptr);

// SplitKeyValuePairs with the separator ':'.
void ParseComponentOptions(absl::string_view options, ComponentOptionPairs* pairs);
bool ParseComponentOptions(absl::string_view options, ComponentOptionPairs* pairs,
                           std::string* error);

// Appends the non-empty pieces of `text` cut at `separator` outside double
// quotes and outside raw values; raw values are copied verbatim.
void SplitRespectingQuotes(absl::string_view text, char separator,
                           std::vector<std::string>* pieces);
bool SplitRespectingQuotes(absl::string_view text, char separator,
                           std::vector<std::string>* pieces, std::string* error);

// Inserts every spec of a comma-separated list into the set (byte order,
// duplicates merged).
void SplitComponentSpecs(absl::string_view spec_list, std::set<std::string>* component_specs);
bool SplitComponentSpecs(absl::string_view spec_list, std::set<std::string>* component_specs,
                         std::string* error);

// Doubles every double quote of the value and wraps the result in double
// quotes when it contains ':', '=', '"' or ','.
std::string QuoteOptionValue(absl::string_view value);

// The spec with every raw value written as "=#BINDATA#<...>" (length, ':'
// and bytes left out).
std::string SpecForLogging(absl::string_view spec);
bool SpecForLogging(absl::string_view spec, std::string* printable, std::string* error);

// The raw form "=#BINDATA#<length>:<bytes>" of a value, as appended after a
// key. The Append form writes it to the end of *text without a temporary
// copy of the bytes.
std::string RawOptionValue(absl::string_view value);
void AppendRawOptionValue(absl::string_view value, std::string* text);

namespace component_options_internal {
// SplitKeyValuePairs for ComponentSpec: fatal when `error` is null.
bool SplitKeyValuePairs(absl::string_view text, char separator, ComponentOptionPairs* pairs,
                        std::string* error, int* raw_pairs);
}  // namespace component_options_internal

#endif  // NLP_COMPONENTS_COMPONENT_UTILITIES_H_
