/*
 * Implements the spec-list and option-text grammar on one scanner, ScanPieces. It walks the text
 * once, cutting at the separator outside double quotes and stepping over each raw value by its
 * stated length. Pair splitting takes raw values as pairs during the scan and converts the other
 * pieces afterwards with PieceToPair and UnquoteValue, which is why raw pairs lead. Spec-list
 * splitting copies raw values unchanged into their piece. Each public pair of functions shares a
 * helper taking an error pointer: null makes every failure a fatal check, and non-null stores the
 * message and returns false.
 */
#include "nlp/components/component_utilities.h"

#include <cstdint>
#include <cstring>
#include <utility>

#include "absl/strings/numbers.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_replace.h"
#include "base/log_escape.h"
#include "base/logging.h"

// Ends the process with the check failure text of `condition_text`. Used
// where a compiled-in text breaks the grammar; the caller streams the
// message after it. The condition texts are fixed failure texts that log
// readers match, which is why some name functions this tree does not have
// (strings::safe_strto32, strcount).
#define CHECK_FAILED_WITH_CONDITION(condition_text) \
  ::base::logging_internal::LogMessageFatal(__FILE__, __LINE__).AppendCheckFailure(condition_text)

namespace {

constexpr absl::string_view kRawMarker = "=#BINDATA#";

// The cheap '=' test comes first, and the size test keeps memcmp inside the text near its end;
// callers pass an i below text.size().
bool RawMarkerAt(absl::string_view text, size_t i) {
  return text[i] == '=' && text.size() - i >= kRawMarker.size() &&
         std::memcmp(text.data() + i, kRawMarker.data(), kRawMarker.size()) == 0;
}

// Reads the raw value whose marker begins at text[marker]. On success
// *value views its bytes inside `text` and *end is the index right after
// them. `length_condition` is the check text of a length beyond the text.
bool ReadRawValue(absl::string_view text, size_t marker, const char* length_condition,
                  absl::string_view* value, size_t* end, std::string* error) {
  const size_t digits_begin = marker + kRawMarker.size();
  // The first ':' after the marker ends the decimal length. In "m=#BINDATA#7:abc" the digits are
  // "7" and the bytes start after that ':'.
  const size_t pos = text.find(':', digits_begin);
  if (pos == absl::string_view::npos) {
    std::string message =
        absl::StrCat("Found invalid #BINDATA# escape in '", base::EscapeForLog(text), "'");
    if (error == nullptr) CHECK_FAILED_WITH_CONDITION("pos != absl::string_view::npos") << message;
    *error = std::move(message);
    return false;
  }
  const absl::string_view num_str = text.substr(digits_begin, pos - digits_begin);
  int32_t num = 0;
  // SimpleAtoi into int32 takes surrounding whitespace and a sign, and fails on empty digits,
  // other bytes or overflow.
  if (!absl::SimpleAtoi(num_str, &num)) {
    std::string message =
        absl::StrCat("Could not parse length in '", base::EscapeForLog(num_str), "'");
    if (error == nullptr) CHECK_FAILED_WITH_CONDITION("strings::safe_strto32(num_str, &num)") << message;
    *error = std::move(message);
    return false;
  }
  // Counts the bytes after the length's ':'. In "m=#BINDATA#7:abc" that is 3, so a length of 7
  // fails.
  const size_t remaining = text.size() - (pos + 1);
  // Compared as unsigned: a negative length is too long as well.
  if (num < 0 || static_cast<size_t>(static_cast<uint32_t>(num)) > remaining) {
    std::string message = absl::StrCat("Length encoding exceeds actual string '",
                                       base::EscapeForLog(text), "'");
    if (error == nullptr) CHECK_FAILED_WITH_CONDITION(length_condition) << message;
    *error = std::move(message);
    return false;
  }
  *value = text.substr(pos + 1, static_cast<size_t>(num));
  *end = pos + 1 + static_cast<size_t>(num);
  // *value points into text and is valid only while the caller's text is.
  return true;
}

// Removes the quoted stretches' quotes, then turns "" into ".
std::string UnquoteValue(absl::string_view quoted) {
  // Example: in "de:fr" the quotes at 0 and 6 pair up and are removed, leaving de:fr. Adjacent
  // quote pairs are never taken as a stretch's ends, so a""b has no stretch; the final replacement
  // turns it into a"b.
  std::string value(quoted);
  // The next double quote at or after `from` that does not start a pair of
  // adjacent quotes (such a pair is stepped over as a whole).
  auto next_single_quote = [&value](size_t from) {
    size_t i = from;
    while (i < value.size()) {
      if (value[i] != '"') {
        ++i;
      } else if (i + 1 < value.size() && value[i + 1] == '"') {
        i += 2;
      } else {
        return i;
      }
    }
    return std::string::npos;
  };
  size_t from = 0;
  for (;;) {
    const size_t open = next_single_quote(from);
    if (open == std::string::npos) break;
    const size_t close = next_single_quote(open + 1);
    if (close == std::string::npos) break;
    // The close is erased first so that the open's index still holds. After both erasures, the
    // byte that followed the close sits at close - 1, where the search resumes.
    value.erase(close, 1);
    value.erase(open, 1);
    from = close - 1;
  }
  value = absl::StrReplaceAll(value, {{"\"\"", "\""}});
  // A value of two quotes, as in k="", reduces to one quote here and is taken as empty.
  if (value == "\"") value.clear();
  return value;
}

// Turns one piece of an option text into a (key, value) pair.
bool PieceToPair(absl::string_view text, const std::string& piece, ComponentOptionPairs* pairs,
                 std::string* error) {
  // ScanPieces hands over only non-empty pieces, so piece[0] exists. With a null error the
  // CHECK_NE fails and ends the process.
  if (piece[0] == '"') {
    std::string message =
        absl::StrCat("Got key/value pair without a key: ", base::EscapeForLog(piece), " ", "in ",
                     base::EscapeForLog(text));
    if (error == nullptr) CHECK_NE(piece[0], '"') << message;
    *error = std::move(message);
    return false;
  }
  // Only the first '=' splits; later ones stay in the value. A piece without one is a bare key
  // with an empty value.
  const size_t eq = piece.find('=');
  absl::string_view key = piece;
  absl::string_view value;
  if (eq != std::string::npos) {
    key = absl::string_view(piece).substr(0, eq);
    value = absl::string_view(piece).substr(eq + 1);
  }
  // Only the value's quotes are counted; quotes inside the key are kept as they are.
  size_t quotes = 0;
  for (char c : value) quotes += (c == '"');
  if (quotes % 2 != 0) {
    std::string message = absl::StrCat(
        "Odd number of double quotes in argument value '", base::EscapeForLog(value), "' ",
        "of key/value pair: '", base::EscapeForLog(piece), "'. You must use \"\" if you ",
        "want to escape a double quote character.");
    if (error == nullptr) CHECK_FAILED_WITH_CONDITION("0 == strcount(value, '\"') % 2") << message;
    *error = std::move(message);
    return false;
  }
  pairs->emplace_back(std::string(key), UnquoteValue(value));
  return true;
}

// The shared scan of SplitKeyValuePairs and SplitRespectingQuotes. With
// `pairs` set, raw values become pairs at once and the pieces are the rest;
// otherwise raw values are copied verbatim into the pieces.
bool ScanPieces(absl::string_view text, char separator, const char* length_condition,
                ComponentOptionPairs* pairs, std::vector<std::string>* pieces,
                std::string* error) {
  // in_quotes flips on every quote, so a doubled quote leaves it unchanged. The raw marker is
  // tested first at each position, inside quotes too.
  std::string current;
  bool in_quotes = false;
  size_t i = 0;
  while (i < text.size()) {
    if (RawMarkerAt(text, i)) {
      absl::string_view value;
      size_t end = 0;
      if (!ReadRawValue(text, i, length_condition, &value, &end, error)) return false;
      if (pairs != nullptr) {
        VLOG(1) << "Argument length: " << text.size();
        VLOG(1) << "Length of binary data: " << value.size();
        VLOG(1) << "i:" << end - 1 << "\t" << text.size();
        // The key is whatever has collected since the last separator, e.g. "m" in
        // "k=1:m=#BINDATA#3:a:b". current restarts after the bytes, so anything that follows them
        // directly without a ':' starts a new piece.
        pairs->emplace_back(std::move(current), std::string(value));
        current.clear();
      } else {
        // Copying the marker, length and bytes as one unit keeps a comma inside the bytes from
        // splitting a spec list.
        current.append(text.data() + i, end - i);
      }
      i = end;
      continue;
    }
    const char c = text[i];
    if (!in_quotes && c == separator) {
      // Empty pieces, as from "::" or a leading separator, are dropped here.
      if (!current.empty()) pieces->push_back(std::move(current));
      current.clear();
    } else {
      current.push_back(c);
      if (c == '"') in_quotes = !in_quotes;
    }
    ++i;
  }
  // An unclosed quote keeps the rest of the text in this last piece; for values, PieceToPair then
  // rejects the odd quote count.
  if (!current.empty()) pieces->push_back(std::move(current));
  return true;
}

bool SplitKeyValuePairsImpl(absl::string_view text, char separator, ComponentOptionPairs* pairs,
                            std::string* error, int* raw_pairs) {
  CHECK(pairs != nullptr);
  pairs->clear();
  std::vector<std::string> pieces;
  if (!ScanPieces(text, separator, "num <= absl::ClippedSubstr(str, i).length()", pairs, &pieces,
                  error)) {
    return false;
  }
  // Counted before the pieces are converted, so this is the number of raw pairs, all of them at
  // the front.
  if (raw_pairs != nullptr) *raw_pairs = static_cast<int>(pairs->size());
  for (const std::string& piece : pieces) {
    if (!PieceToPair(text, piece, pairs, error)) return false;
  }
  return true;
}

bool SpecForLoggingImpl(absl::string_view spec, std::string* printable, std::string* error) {
  printable->clear();
  size_t pos = 0;
  for (;;) {
    // Example: "T/s:m=#BINDATA#3:a:b:k=1" becomes "T/s:m=#BINDATA#<...>:k=1". The marker is kept,
    // the length, ':' and bytes are skipped, and the search resumes after them.
    const size_t marker = spec.find(kRawMarker, pos);
    if (marker == absl::string_view::npos) break;
    absl::StrAppend(printable, spec.substr(pos, marker - pos), kRawMarker, "<...>");
    absl::string_view value;
    size_t end = 0;
    if (!ReadRawValue(spec, marker, "num <= absl::ClippedSubstr(part, col_pos + 1).length()",
                      &value, &end, error)) {
      return false;
    }
    pos = end;
  }
  absl::StrAppend(printable, spec.substr(pos));
  return true;
}

}  // namespace

void SplitKeyValuePairs(absl::string_view text, char separator, ComponentOptionPairs* pairs) {
  // The null error makes every malformed text fatal, so no result needs checking.
  SplitKeyValuePairsImpl(text, separator, pairs, nullptr, nullptr);
}

bool SplitKeyValuePairs(absl::string_view text, char separator, ComponentOptionPairs* pairs,
                        std::string* error, int* raw_pairs) {
  // A null error here would quietly turn the reporting form into the fatal one.
  CHECK(error != nullptr);
  return SplitKeyValuePairsImpl(text, separator, pairs, error, raw_pairs);
}

void ParseComponentOptions(absl::string_view options, ComponentOptionPairs* pairs) {
  SplitKeyValuePairs(options, ':', pairs);
}

bool ParseComponentOptions(absl::string_view options, ComponentOptionPairs* pairs,
                           std::string* error) {
  return SplitKeyValuePairs(options, ':', pairs, error);
}

void SplitRespectingQuotes(absl::string_view text, char separator,
                           std::vector<std::string>* pieces) {
  CHECK(pieces != nullptr);
  // The result can be ignored because, with a null error, a failure does not return.
  ScanPieces(text, separator, "num <= absl::ClippedSubstr(arguments, i).length()", nullptr,
             pieces, nullptr);
}

bool SplitRespectingQuotes(absl::string_view text, char separator,
                           std::vector<std::string>* pieces, std::string* error) {
  CHECK(pieces != nullptr);
  CHECK(error != nullptr);
  return ScanPieces(text, separator, "num <= absl::ClippedSubstr(arguments, i).length()",
                    nullptr, pieces, error);
}

void SplitComponentSpecs(absl::string_view spec_list, std::set<std::string>* component_specs) {
  CHECK_NOTNULL(component_specs);
  std::vector<std::string> pieces;
  SplitRespectingQuotes(spec_list, ',', &pieces);
  // The set orders the specs by bytes and merges duplicates.
  for (std::string& piece : pieces) component_specs->insert(std::move(piece));
}

bool SplitComponentSpecs(absl::string_view spec_list, std::set<std::string>* component_specs,
                         std::string* error) {
  CHECK_NOTNULL(component_specs);
  std::vector<std::string> pieces;
  if (!SplitRespectingQuotes(spec_list, ',', &pieces, error)) return false;
  for (std::string& piece : pieces) component_specs->insert(std::move(piece));
  return true;
}

std::string QuoteOptionValue(absl::string_view value) {
  // Example: a"b becomes a""b and then, since it holds a quote, "a""b"; de:fr becomes "de:fr".
  // UnquoteValue undoes both steps. A comma also triggers the quotes so that the value cannot
  // split a spec list.
  std::string quoted = absl::StrReplaceAll(value, {{"\"", "\"\""}});
  if (quoted.find_first_of(":=\",") != std::string::npos) {
    quoted = absl::StrCat("\"", quoted, "\"");
  }
  return quoted;
}

std::string SpecForLogging(absl::string_view spec) {
  std::string printable;
  SpecForLoggingImpl(spec, &printable, nullptr);
  return printable;
}

bool SpecForLogging(absl::string_view spec, std::string* printable, std::string* error) {
  CHECK(printable != nullptr);
  CHECK(error != nullptr);
  return SpecForLoggingImpl(spec, printable, error);
}

namespace component_options_internal {
bool SplitKeyValuePairs(absl::string_view text, char separator, ComponentOptionPairs* pairs,
                        std::string* error, int* raw_pairs) {
  // Unlike the public reporting form, this one accepts a null error and then fails fatally;
  // ComponentSpec's constructor relies on that.
  return SplitKeyValuePairsImpl(text, separator, pairs, error, raw_pairs);
}
}  // namespace component_options_internal

std::string RawOptionValue(absl::string_view value) {
  std::string raw;
  AppendRawOptionValue(value, &raw);
  return raw;
}

void AppendRawOptionValue(absl::string_view value, std::string* text) {
  CHECK(text != nullptr);
  // The length is the decimal byte count, which ReadRawValue reads back to step over exactly these
  // bytes.
  absl::StrAppend(text, kRawMarker, value.size(), ":", value);
}
