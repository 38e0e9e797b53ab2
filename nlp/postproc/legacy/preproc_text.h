// PreprocText: one translation while it is post-processed. A text is an
// ordered list of units (one per tab-separated piece), each an ordered list
// of tokens (the blank-separated words of the piece). A token keeps the text
// it was split from (surface), an output form (normalized) that the
// post-processors rewrite, and three joining flags:
//   space_before            a blank goes before the token (default true);
//   attach_to_next_token    the following token is glued to this one;
//   zero_width_space_before U+200B goes before the token.
// JoinNormalized / ToString write the output forms by these flags; Join and
// JoinUnitTokens join surfaces.
//
// Out-of-range indices are fatal ("unit index <i> out of bounds (valid
// range: 0..<n - 1>)", "index < tokens_->size()"); everything else accepts
// any bytes. Not thread-safe; owned by one thread.
#ifndef NLP_POSTPROC_LEGACY_PREPROC_TEXT_H_
#define NLP_POSTPROC_LEGACY_PREPROC_TEXT_H_

#include <memory>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"

class PreprocTextToken {
 public:
  // surface = normalized = text; a blank before it, no attachment.
  explicit PreprocTextToken(absl::string_view text) : surface_(text), normalized_(text) {}

  const std::string& surface() const { return surface_; }
  const std::string& normalized() const { return normalized_; }
  std::string* mutable_surface() { return &surface_; }
  std::string* mutable_normalized() { return &normalized_; }
  void set_surface(absl::string_view text) { surface_.assign(text.data(), text.size()); }
  void set_normalized(absl::string_view text) { normalized_.assign(text.data(), text.size()); }
  // Sets both the surface and the output form.
  void SetText(absl::string_view text) {
    set_surface(text);
    set_normalized(text);
  }

  bool space_before() const { return space_before_; }
  void set_space_before(bool space) { space_before_ = space; }
  bool AttachToNextToken() const { return attach_to_next_token_; }
  void set_attach_to_next_token(bool attach) { attach_to_next_token_ = attach; }
  bool zero_width_space_before() const { return zero_width_space_before_; }
  void set_zero_width_space_before(bool space) { zero_width_space_before_ = space; }

 private:
  std::string surface_;
  std::string normalized_;
  bool space_before_ = true;
  bool attach_to_next_token_ = false;
  bool zero_width_space_before_ = false;
};

class PreprocTextUnit {
 public:
  PreprocTextUnit() = default;
  PreprocTextUnit(const PreprocTextUnit&) = delete;
  PreprocTextUnit& operator=(const PreprocTextUnit&) = delete;

  int NTokens() const { return static_cast<int>(tokens_.size()); }
  const PreprocTextToken& GetToken(int index) const;
  PreprocTextToken* GetMutableToken(int index);
  // The token at index and its neighbours (null before the first and after
  // the last token).
  void GetTokenWithNeighbours(int index, PreprocTextToken** previous, PreprocTextToken** current,
                              PreprocTextToken** next);
  // Appends a token made from text.
  PreprocTextToken* AddToken(absl::string_view text);
  void Clear() { tokens_.clear(); }

  // The non-empty surfaces in order with separator between them.
  std::string JoinSurfaces(absl::string_view separator) const;
  // The non-empty output forms, each preceded (unless first written or glued
  // to its predecessor) by separator when space_before is set and by U+200B
  // when zero_width_space_before is set.
  std::string JoinNormalized(absl::string_view separator) const;

 private:
  void CheckTokenIndex(int index) const;

  std::vector<std::unique_ptr<PreprocTextToken>> tokens_;
};

class PreprocText {
 public:
  PreprocText() = default;
  PreprocText(const PreprocText&) = delete;
  PreprocText& operator=(const PreprocText&) = delete;

  // Clears the text and adds one unit per "\t"-separated piece (empty pieces
  // kept), each filled by AddUnitFromString.
  void FromString(absl::string_view text);
  // Adds a unit with one token per non-empty " "-separated piece of text.
  PreprocTextUnit* AddUnitFromString(absl::string_view text);
  PreprocTextUnit* AddUnitWithTokens(const std::vector<std::string>& tokens);
  PreprocTextUnit* AddUnit();

  int NUnits() const { return static_cast<int>(units_.size()); }
  int NumUnits() const { return NUnits(); }
  // Tokens over all units.
  int NTokens() const;
  const PreprocTextUnit& GetUnit(int index) const;
  PreprocTextUnit* GetMutableUnit(int index);
  void Clear() { units_.clear(); }

  // Each unit's surfaces joined with token_separator, units joined with
  // unit_separator (empty units keep their separators).
  std::string Join(absl::string_view token_separator, absl::string_view unit_separator) const;
  // The same walk over the units' JoinNormalized.
  std::string JoinNormalized(absl::string_view token_separator,
                             absl::string_view unit_separator) const;
  // JoinNormalized(" ", "\n"): the output of post-processing.
  std::string ToString() const { return JoinNormalized(" ", "\n"); }

 private:
  void CheckUnitIndex(int index) const;

  std::vector<std::unique_ptr<PreprocTextUnit>> units_;
};

// unit.JoinSurfaces(separator).
std::string JoinUnitTokens(const PreprocTextUnit& unit, absl::string_view separator);

#endif  // NLP_POSTPROC_LEGACY_PREPROC_TEXT_H_
