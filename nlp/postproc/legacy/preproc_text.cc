/*
 * Keeps a text as an ordered list of units, each an ordered list of tokens, and writes it back out
 * as one string. Units and tokens are held through unique_ptr, so a pointer from AddUnit, AddToken
 * or GetMutable* stays valid while more elements are appended, until Clear. Every index accessor
 * checks bounds first and ends the process on a bad index. The text-level joins put the unit
 * separator between the per-unit results of JoinSurfaces or JoinNormalized; FromString splits
 * units at tabs and tokens at blanks.
 */
#include "nlp/postproc/legacy/preproc_text.h"

#include "absl/strings/str_cat.h"
#include "absl/strings/str_split.h"
#include "base/logging.h"

namespace {

// JoinNormalized writes these bytes before a token whose zero_width_space_before is set.
constexpr absl::string_view kZeroWidthSpace = "\xE2\x80\x8B";  // U+200B

}  // namespace

// The failure message is the exact text the death tests match, so it must not change.
void PreprocTextUnit::CheckTokenIndex(int index) const {
  // A negative index fails the same check as a too large one.
  if (static_cast<size_t>(index) >= tokens_.size()) {
    ::base::logging_internal::LogMessageFatal(__FILE__, __LINE__)
        .AppendCheckFailure("index < tokens_->size()");
  }
}

const PreprocTextToken& PreprocTextUnit::GetToken(int index) const {
  CheckTokenIndex(index);
  return *tokens_[index];
}

PreprocTextToken* PreprocTextUnit::GetMutableToken(int index) {
  CheckTokenIndex(index);
  return tokens_[index].get();
}

// With 4 tokens, index 0 gives previous null and next token 1, and index 3 gives previous token 2
// and next null, because 4 < 4 is false.
void PreprocTextUnit::GetTokenWithNeighbours(int index, PreprocTextToken** previous,
                                             PreprocTextToken** current,
                                             PreprocTextToken** next) {
  CheckTokenIndex(index);
  *previous = index > 0 ? tokens_[index - 1].get() : nullptr;
  *current = tokens_[index].get();
  *next = index + 1 < NTokens() ? tokens_[index + 1].get() : nullptr;
}

// The returned pointer survives later AddToken calls, since the vector moves only the unique_ptr
// and not the token.
PreprocTextToken* PreprocTextUnit::AddToken(absl::string_view text) {
  tokens_.push_back(std::make_unique<PreprocTextToken>(text));
  return tokens_.back().get();
}

// A separator is written only between two written surfaces, so empty surfaces leave no doubled
// separators: {"", "a", "", "b"} with "+" gives "a+b".
std::string PreprocTextUnit::JoinSurfaces(absl::string_view separator) const {
  std::string out;
  for (const auto& token : tokens_) {
    if (token->surface().empty()) continue;
    if (!out.empty()) absl::StrAppend(&out, separator);
    absl::StrAppend(&out, token->surface());
  }
  return out;
}

// previous_attaches holds the flag of the token just visited, even when that token wrote nothing,
// so with {"x", "", "y"} and token 1 attaching the result is "xy".
std::string PreprocTextUnit::JoinNormalized(absl::string_view separator) const {
  std::string out;
  bool previous_attaches = false;
  for (const auto& token : tokens_) {
    if (!token->normalized().empty()) {
      // Nothing goes before the first written token, so a leading U+200B or blank is never
      // written.
      if (!out.empty() && !previous_attaches) {
        if (token->space_before()) absl::StrAppend(&out, separator);
        // When both flags are set, the separator comes before U+200B.
        if (token->zero_width_space_before()) absl::StrAppend(&out, kZeroWidthSpace);
      }
      absl::StrAppend(&out, token->normalized());
    }
    // Updated for every token, empty ones included, so an empty attaching token glues its
    // successor to whatever was written before it.
    previous_attaches = token->AttachToNextToken();
  }
  return out;
}

// Clear makes each call replace the text; StrSplit keeps empty pieces, so "" gives one empty unit
// and "a\t\tb" three units.
void PreprocText::FromString(absl::string_view text) {
  Clear();
  for (absl::string_view piece : absl::StrSplit(text, '\t')) AddUnitFromString(piece);
}

PreprocTextUnit* PreprocText::AddUnitFromString(absl::string_view text) {
  PreprocTextUnit* unit = AddUnit();
  // Only ' ' splits, and SkipEmpty drops the pieces between repeated, leading or trailing blanks:
  // "  a   b  " gives "a" and "b".
  for (absl::string_view piece : absl::StrSplit(text, ' ', absl::SkipEmpty())) {
    unit->AddToken(piece);
  }
  return unit;
}

PreprocTextUnit* PreprocText::AddUnitWithTokens(const std::vector<std::string>& tokens) {
  PreprocTextUnit* unit = AddUnit();
  for (const std::string& token : tokens) unit->AddToken(token);
  return unit;
}

PreprocTextUnit* PreprocText::AddUnit() {
  units_.push_back(std::make_unique<PreprocTextUnit>());
  return units_.back().get();
}

int PreprocText::NTokens() const {
  int count = 0;
  for (const auto& unit : units_) count += unit->NTokens();
  return count;
}

// With two units the message reads "valid range: 0..1".
void PreprocText::CheckUnitIndex(int index) const {
  if (index < 0 || index >= NUnits()) {
    LOG(FATAL) << "unit index " << index << " out of bounds (valid range: 0.." << NUnits() - 1
               << ")";
  }
}

const PreprocTextUnit& PreprocText::GetUnit(int index) const {
  CheckUnitIndex(index);
  return *units_[index];
}

PreprocTextUnit* PreprocText::GetMutableUnit(int index) {
  CheckUnitIndex(index);
  return units_[index].get();
}

// unit_separator goes between every pair of units even when a unit writes nothing: "a\t\tb" joined
// with "|" gives "a||b".
std::string PreprocText::Join(absl::string_view token_separator,
                              absl::string_view unit_separator) const {
  std::string out;
  for (size_t i = 0; i < units_.size(); ++i) {
    if (i > 0) absl::StrAppend(&out, unit_separator);
    absl::StrAppend(&out, units_[i]->JoinSurfaces(token_separator));
  }
  return out;
}

std::string PreprocText::JoinNormalized(absl::string_view token_separator,
                                        absl::string_view unit_separator) const {
  std::string out;
  for (size_t i = 0; i < units_.size(); ++i) {
    if (i > 0) absl::StrAppend(&out, unit_separator);
    absl::StrAppend(&out, units_[i]->JoinNormalized(token_separator));
  }
  return out;
}

std::string JoinUnitTokens(const PreprocTextUnit& unit, absl::string_view separator) {
  return unit.JoinSurfaces(separator);
}
