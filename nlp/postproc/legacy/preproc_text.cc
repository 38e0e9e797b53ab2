#include "nlp/postproc/legacy/preproc_text.h"

#include "absl/strings/str_cat.h"
#include "base/logging.h"

const PreprocTextToken& PreprocTextUnit::GetToken(int index) const {
  CHECK(index >= 0 && static_cast<size_t>(index) < tokens_.size())
      << "index < tokens_->size()";
  return *tokens_[index];
}

PreprocTextToken* PreprocTextUnit::GetMutableToken(int index) {
  return const_cast<PreprocTextToken*>(&GetToken(index));
}

PreprocTextToken* PreprocTextUnit::AddToken(absl::string_view text) {
  tokens_.push_back(std::make_unique<PreprocTextToken>(text));
  return tokens_.back().get();
}

std::string PreprocTextUnit::JoinSurfaces(absl::string_view separator) const {
  std::string out;
  for (const auto& token : tokens_) {
    if (token->surface().empty()) continue;
    if (!out.empty()) absl::StrAppend(&out, separator);
    absl::StrAppend(&out, token->surface());
  }
  return out;
}

void PreprocText::CheckUnitIndex(int index) const {
  if (index < 0 || index >= NUnits()) {
    LOG(FATAL) << "unit index " << index << " out of bounds (valid range: 0.."
               << NUnits() - 1 << ")";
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

PreprocTextUnit* PreprocText::AddUnit() {
  units_.push_back(std::make_unique<PreprocTextUnit>());
  return units_.back().get();
}

std::string PreprocText::Join(absl::string_view token_separator,
                              absl::string_view unit_separator) const {
  std::string out;
  for (size_t i = 0; i < units_.size(); ++i) {
    if (i > 0) absl::StrAppend(&out, unit_separator);
    absl::StrAppend(&out, units_[i]->JoinSurfaces(token_separator));
  }
  return out;
}

std::string JoinUnitTokens(const PreprocTextUnit& unit, absl::string_view separator) {
  return unit.JoinSurfaces(separator);
}
