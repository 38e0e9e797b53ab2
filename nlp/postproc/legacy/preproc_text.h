// PreprocText: a text as an ordered list of units (sentences or segments),
// each an ordered list of tokens. A token keeps the text it was made from
// (surface), an output form (normalized) and its joining flags.
//
// This is the container part of the type: adding, reading and clearing units
// and tokens and joining token surfaces. Out-of-range indices are fatal
// checks ("unit index <i> out of bounds (valid range: 0..<n - 1>)",
// "index < tokens_->size()"). Not thread-safe; owned by one thread.
#ifndef NLP_POSTPROC_LEGACY_PREPROC_TEXT_H_
#define NLP_POSTPROC_LEGACY_PREPROC_TEXT_H_

#include <memory>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"

class PreprocTextToken {
 public:
  // surface = normalized = text; a blank before it, no attachment.
  explicit PreprocTextToken(absl::string_view text)
      : surface_(text), normalized_(text) {}

  const std::string& surface() const { return surface_; }
  const std::string& normalized() const { return normalized_; }
  bool AttachToNextToken() const { return attach_to_next_token_; }
  void set_attach_to_next_token(bool attach) { attach_to_next_token_ = attach; }

 private:
  std::string surface_;
  std::string normalized_;
  bool space_before_ = true;
  bool attach_to_next_token_ = false;
  bool zero_width_space_before_ = false;
};

class PreprocTextUnit {
 public:
  int NTokens() const { return static_cast<int>(tokens_.size()); }
  const PreprocTextToken& GetToken(int index) const;
  PreprocTextToken* GetMutableToken(int index);
  // Appends a token made from text.
  PreprocTextToken* AddToken(absl::string_view text);
  // The non-empty surfaces in order with separator between them.
  std::string JoinSurfaces(absl::string_view separator) const;

 private:
  std::vector<std::unique_ptr<PreprocTextToken>> tokens_;
};

class PreprocText {
 public:
  PreprocText() = default;
  PreprocText(const PreprocText&) = delete;
  PreprocText& operator=(const PreprocText&) = delete;

  int NUnits() const { return static_cast<int>(units_.size()); }
  int NumUnits() const { return NUnits(); }
  const PreprocTextUnit& GetUnit(int index) const;
  PreprocTextUnit* GetMutableUnit(int index);
  PreprocTextUnit* AddUnit();
  void Clear() { units_.clear(); }
  // Each unit's surfaces joined with token_separator, units joined with
  // unit_separator (empty units keep their separators).
  std::string Join(absl::string_view token_separator,
                   absl::string_view unit_separator) const;

 private:
  void CheckUnitIndex(int index) const;

  std::vector<std::unique_ptr<PreprocTextUnit>> units_;
};

// unit.JoinSurfaces(separator).
std::string JoinUnitTokens(const PreprocTextUnit& unit, absl::string_view separator);

#endif  // NLP_POSTPROC_LEGACY_PREPROC_TEXT_H_
