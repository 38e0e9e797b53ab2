/*
 * Loads a word-piece model from protobuf bytes into hash tables, and cuts single words into pieces
 * with them. Load fills the unit, symbol, merge-rule and exception tables; the validating path
 * then runs CheckOutputIds over them. Encoding goes EncodeSingle → EncodeToIds → LettersToIds
 * (IsException, then SplitIntoUnits and unit lookup). EncodeToIds then loops: it picks the pair
 * with the smallest merged id and merges its occurrences through ReplaceSymbolPairs. After
 * loading, encoding only reads the tables; a failed load leaves them holding whatever Load had
 * filled before it stopped.
 */
#include "nlp/lexmora/vesk/nmt_decoder/wordpiece_model.h"

#include <limits>

#include "absl/strings/str_cat.h"
#include "absl/strings/str_format.h"
#include "absl/strings/str_split.h"
#include "base/log_escape.h"
#include "base/logging.h"
#include "google/protobuf/arena.h"
#include "nlp/lexmora/vesk/nmt_decoder/wordpiece_model.pb.h"
#include "util/utf8/internal/unicodetext.h"

namespace {

// Sentinel for "no candidate" in the merge loop; a rule whose merged id equals it never wins the
// strict `merged < best` test, so it never applies and CheckOutputIds skips it.
constexpr int32_t kNoMerge = std::numeric_limits<int32_t>::max();
constexpr int32_t kExceptionId = -1;

// True only for a list of exactly one id equal to -1.
bool IsExceptionIds(const std::vector<int32_t>& ids) {
  return ids.size() == 1 && ids[0] == kExceptionId;
}

// Stores the reason of a failed load and logs it once.
bool LoadFailed(std::string* error, std::string reason) {
  // Logged before the move, since the moved-from reason has no usable value afterwards.
  LOG(ERROR) << "Word-piece model rejected: " << reason;
  *error = std::move(reason);
  // Always false, so callers can write `return LoadFailed(...)`.
  return false;
}

}  // namespace

WordpieceSymbolModel::WordpieceSymbolModel() = default;
WordpieceSymbolModel::~WordpieceSymbolModel() = default;

// Models are parsed on an arena: when an allocation fails part way, the
// arena frees the half-built message (the protobuf library's own maps are
// not made to be destroyed in that state).
bool WordpieceSymbolModel::InitFromPbStr(const std::string& model_pb_str) {
  google::protobuf::Arena arena;
  nlp::WordPieceModelPB& model =
      *google::protobuf::Arena::CreateMessage<nlp::WordPieceModelPB>(&arena);
  // ParseFromString also fails when required fields are missing, so both cases end the process
  // here.
  CHECK(model.ParseFromString(model_pb_str));
  // The one-argument Init passes a null error to Load, so repeated keys are fatal and
  // CheckOutputIds is not run.
  return Init(model);
}

bool WordpieceSymbolModel::Init(const nlp::WordPieceModelPB& model) { return Load(model, nullptr); }

bool WordpieceSymbolModel::InitFromPbStr(const std::string& model_pb_str, std::string* error) {
  CHECK(error != nullptr);
  // Parsed in two steps so that the reason is ours and the parser writes
  // no line of its own.
  google::protobuf::Arena arena;
  nlp::WordPieceModelPB& model =
      *google::protobuf::Arena::CreateMessage<nlp::WordPieceModelPB>(&arena);
  // ParsePartialFromString accepts missing required fields; IsInitialized below reports them as a
  // separate reason.
  if (!model.ParsePartialFromString(model_pb_str)) {
    return LoadFailed(error, absl::StrCat("the ", model_pb_str.size(), " bytes do not parse"));
  }
  if (!model.IsInitialized()) {
    return LoadFailed(error, absl::StrCat("the ", model_pb_str.size(),
                                          " bytes do not parse: required fields missing"));
  }
  return Init(model, error);
}

bool WordpieceSymbolModel::Init(const nlp::WordPieceModelPB& model, std::string* error) {
  CHECK(error != nullptr);
  // Short-circuit: output ids are checked only once every table is fully loaded.
  return Load(model, error) && CheckOutputIds(error);
}

bool WordpieceSymbolModel::Load(const nlp::WordPieceModelPB& model, std::string* error) {
  reserved_value_ = model.reserved_int();

  // A parsed map keeps the last entry of a repeated key, so only the
  // repeated fields (merge rules, exceptions) can really hold duplicates.
  string2symbol_.clear();
  // Duplicates are found through insert().second: a CHECK without an error string, a reported
  // failure with one.
  for (const auto& e : model.string_symbol_map()) {
    if (error == nullptr) {
      CHECK(string2symbol_.insert(e).second);
    } else if (!string2symbol_.insert(e).second) {
      return LoadFailed(error, "unit '" + base::EscapeForLog(e.first) + "' listed twice");
    }
  }

  symbolset_.clear();
  for (const auto& e : model.symbol_set()) {
    // Each symbol id maps to its text and its 64-bit value.
    const auto entry = std::make_pair(e.first, std::make_pair(e.second.str(), e.second.i64()));
    if (error == nullptr) {
      CHECK(symbolset_.insert(entry).second);
    } else if (!symbolset_.insert(entry).second) {
      return LoadFailed(error, absl::StrCat("symbol id ", e.first, " listed twice"));
    }
  }

  symbolpairset_.clear();
  for (const auto& e : model.symbol_pairs()) {
    // Keyed by (left id, right id); the value is the merged id.
    const SymbolPair pair(e.i32i32_pair().i32_1(), e.i32i32_pair().i32_2());
    if (error == nullptr) {
      CHECK(symbolpairset_.insert(std::make_pair(pair, e.i32())).second);
    } else if (!symbolpairset_.insert(std::make_pair(pair, e.i32())).second) {
      return LoadFailed(
          error, absl::StrCat("merge rule (", pair.first, ", ", pair.second, ") listed twice"));
    }
  }

  unit_separator_ = model.unit_separator();

  exceptions_.clear();
  for (const std::string& e : model.exceptions()) {
    if (error == nullptr) {
      CHECK(exceptions_.emplace(e).second);
    } else if (!exceptions_.emplace(e).second) {
      return LoadFailed(error, "exception '" + base::EscapeForLog(e) + "' listed twice");
    }
  }

  // The patterns are compiled once, in model order; IsException logs a match by its index in this
  // order.
  exception_regex_texts_.assign(model.exception_regexes().begin(), model.exception_regexes().end());
  exception_regexes_.clear();
  for (const std::string& text : exception_regex_texts_) {
    // A pattern that does not compile never matches (RE2 logs why).
    exception_regexes_.push_back(std::make_unique<RE2>(text));
  }
  // Whether unit and merged ids have symbol texts is not checked here but in CheckOutputIds.
  return true;
}

bool WordpieceSymbolModel::CheckOutputIds(std::string* error) const {
  // Every unit id needs a symbol; merge rules may name left or right ids that no unit produces.
  for (const auto& [unit, id] : string2symbol_) {
    if (symbolset_.count(id) == 0) {
      return LoadFailed(error, absl::StrCat("unit '", base::EscapeForLog(unit), "' has id ", id,
                                            ", which has no symbol"));
    }
  }
  for (const auto& [pair, merged] : symbolpairset_) {
    // A kNoMerge result is exempt because that rule can never apply.
    if (merged != kNoMerge && (symbolset_.count(merged) == 0)) {
      return LoadFailed(error, absl::StrCat("merge rule (", pair.first, ", ", pair.second,
                                            ") gives id ", merged, ", which has no symbol"));
    }
  }
  return true;
}

bool WordpieceSymbolModel::GetSymbols(std::vector<std::string>* symbolvec) const {
  CHECK(symbolvec != nullptr);
  symbolvec->clear();
  if (symbolset_.empty()) return false;
  symbolvec->reserve(symbolset_.size());
  // Hash-map iteration order, not sorted by id.
  for (const auto& entry : symbolset_) symbolvec->push_back(entry.second.first);
  return true;
}

bool WordpieceSymbolModel::GetSymbols(
    std::vector<std::pair<std::string, int64_t>>* symbolvec) const {
  CHECK(symbolvec != nullptr);
  symbolvec->clear();
  if (symbolset_.empty()) return false;
  symbolvec->reserve(symbolset_.size());
  for (const auto& entry : symbolset_) symbolvec->push_back(entry.second);
  return true;
}

bool WordpieceSymbolModel::IsException(const std::string& word) const {
  // The exact set is tried first, then the patterns in order; the first match wins.
  if (exceptions_.count(word) > 0) {
    VLOG(1) << "word '" << base::EscapeForLog(word) << "' matching exceptions set";
    return true;
  }
  for (size_t i = 0; i < exception_regexes_.size(); ++i) {
    const RE2& pattern = *exception_regexes_[i];
    // A pattern that did not compile is skipped; FullMatch needs the whole word to match.
    if (pattern.ok() && RE2::FullMatch(word, pattern)) {
      VLOG(1) << "word '" << base::EscapeForLog(word) << "' matching exceptions regex " << i;
      return true;
    }
  }
  return false;
}

void WordpieceSymbolModel::SplitIntoUnits(const std::string& word,
                                          std::vector<std::string>* s) const {
  CHECK(s != nullptr);
  s->clear();
  if (unit_separator_.empty()) {
    // The text views `word` without copying, which is valid because word outlives the loop; an
    // empty word gives no units.
    const UnicodeText text = UTF8ToUnicodeText(word, /*do_copy=*/false);
    for (auto it = text.begin(); it != text.end();) {
      const auto next = std::next(it);
      s->push_back(UnicodeText::UTF8Substring(it, next));
      it = next;
    }
    return;
  }
  // The separator ends at its first NUL byte.
  const absl::string_view separator(unit_separator_.c_str());
  // ByString keeps empty pieces: with "##", "x####y" gives "x", "", "y".
  for (absl::string_view unit : absl::StrSplit(word, absl::ByString(separator))) {
    s->emplace_back(unit);
  }
}

bool WordpieceSymbolModel::LettersToIds(const std::string& word,
                                        std::vector<int32_t>* output) const {
  CHECK(output != nullptr);
  output->clear();
  // Exceptions are tested before splitting, so an exception word needs no known unit.
  if (IsException(word)) {
    output->push_back(kExceptionId);
    return true;
  }
  std::vector<std::string> units;
  SplitIntoUnits(word, &units);
  for (const std::string& unit : units) {
    const auto it = string2symbol_.find(unit);
    if (it == string2symbol_.end()) {
      char32 code = 0;
      const UnicodeText unit_text = UTF8ToUnicodeText(unit, /*do_copy=*/false);
      // The first code point of the unit is logged; an empty unit logs U+0000.
      if (unit_text.begin() != unit_text.end()) code = *unit_text.begin();
      LOG(ERROR) << "letter (unit) '" << base::EscapeForLog(unit) << "' "
                 << absl::StrFormat("U+%04X", static_cast<uint32_t>(code)) << " from input '"
                 << base::EscapeForLog(word) << "' not in symbolset";
      // *output keeps the ids of the units before this one.
      return false;
    }
    output->push_back(it->second);
  }
  return true;
}

bool WordpieceSymbolModel::EncodeToIds(const std::string& word, std::vector<int32_t>* output,
                                       int32_t max_symbols) const {
  CHECK_GE(max_symbols, 0) << "max_symbols >= 0 necessary";
  CHECK(output != nullptr);
  output->clear();
  if (!LettersToIds(word, output)) {
    LOG(ERROR) << "cannot encode a basic input symbol from input '" << base::EscapeForLog(word)
               << "', see previous errors";
    return false;
  }
  // Exception words skip merging.
  if (IsExceptionIds(*output)) return true;
  // Each round scans adjacent pairs for the rule with the smallest merged id; the strict < keeps
  // the leftmost pair on ties. With x=3, y=4, z=5 and rules (3,4)→20, (4,5)→15, "xyz" picks 15 and
  // gives [3,15]. No rule matches (3,15), so the next round ends. Each round shortens the list by
  // at least one.
  while (true) {
    int32_t best = kNoMerge;
    SymbolPair min_p(0, 0);
    for (size_t i = 0; i + 1 < output->size(); ++i) {
      const SymbolPair pair((*output)[i], (*output)[i + 1]);
      const auto it = symbolpairset_.find(pair);
      if (it == symbolpairset_.end()) continue;
      const int32_t merged = it->second;
      if (merged < best && (max_symbols == 0 || merged < max_symbols)) {
        best = merged;
        min_p = pair;
      }
    }
    // Also covers lists shorter than two ids.
    if (best == kNoMerge) return true;
    if (VLOG_IS_ON(1)) {
      VLOG(1) << "replacing pair ('" << base::EscapeForLog(SymbolForTrace(min_p.first)) << "', '"
              << base::EscapeForLog(SymbolForTrace(min_p.second)) << "') with '"
              << base::EscapeForLog(SymbolForTrace(best)) << "'";
    }
    // The chosen pair occurs in the list, and its leftmost occurrence is always merged, so this
    // CHECK holds.
    CHECK(ReplaceSymbolPair(output, min_p)) << "ReplaceSymbolPair(output, min_p)";
  }
}

bool WordpieceSymbolModel::ReplaceSymbolPair(std::vector<int32_t>* output,
                                             const SymbolPair& min_p) const {
  return ReplaceSymbolPairs(output, {min_p});
}

bool WordpieceSymbolModel::ReplaceSymbolPairs(std::vector<int32_t>* output,
                                              const std::set<SymbolPair>& pairs) const {
  CHECK(output != nullptr);
  // Nothing to merge in fewer than two ids; the list is left unchanged.
  if (output->size() < 2) return false;
  std::vector<int32_t>& ids = *output;
  // w indexes the last kept id and r the one being read. A merged id stays at w and is compared
  // with the next read id. For example, {1,1,1} with pair (1,1)→9 gives ids[0]=9, then (9,1) does
  // not match, so the result is {9,1}.
  size_t w = 0;
  bool merged = false;
  for (size_t r = 1; r < ids.size(); ++r) {
    const SymbolPair pair(ids[w], ids[r]);
    if (pairs.count(pair) > 0) {
      const auto rule = symbolpairset_.find(pair);
      // Every pair passed in must be a merge rule; a pair without a rule ends the process.
      CHECK(rule != symbolpairset_.end())
          << "pair (" << pair.first << ", " << pair.second << ") is no merge rule";
      ids[w] = rule->second;
      merged = true;
    } else {
      ids[++w] = ids[r];
    }
  }
  // Without a merge, w ends at size-1 and every copy above was a self-assignment, so no resize is
  // needed.
  if (merged) ids.resize(w + 1);
  return merged;
}

bool WordpieceSymbolModel::EncodeSingle(const std::string& word, std::vector<std::string>* output,
                                        int32_t max_symbols) const {
  std::vector<int32_t> ids;
  // On failure *output keeps its earlier contents.
  if (!EncodeToIds(word, &ids, max_symbols)) return false;
  CHECK(output != nullptr);
  output->clear();
  if (IsExceptionIds(ids)) {
    output->push_back(word);
    return true;
  }
  output->reserve(ids.size());
  for (const int32_t symbol : ids) {
    const auto it = symbolset_.find(symbol);
    // The validating load makes sure every unit and merged id has a symbol; a model loaded with
    // the compiled-in form has no such check.
    CHECK(it != symbolset_.end()) << "symbolset_.count(symbol) > 0 (" << symbol << ")";
    output->push_back(it->second.first);
  }
  return true;
}

std::string WordpieceSymbolModel::SymbolForTrace(int32_t id) const {
  const auto it = symbolset_.find(id);
  if (it == symbolset_.end()) return absl::StrCat("<id ", id, ">");
  return it->second.first;
}
