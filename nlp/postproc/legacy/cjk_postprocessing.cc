/*
 * Sorts each token into the spaced kind or the unspaced script and sets blanks accordingly. Blanks
 * fall only between spaced tokens, or, unless suppressed, where the two kinds meet. GetSpacingForm
 * classifies a token and produces its normalized form. DecideSpacing combines that class with the
 * previous token's class, carried in previous_spaced, and passes spaced tokens to the base rules.
 */
#include "nlp/postproc/legacy/cjk_postprocessing.h"

#include "absl/strings/ascii.h"
#include "base/log_escape.h"
#include "base/logging.h"
#include "nlp/preproc/internal/unicode_normalizer.h"

namespace nlp {
namespace legacy_postproc {
namespace {

bool IsAscii(const std::string& s) {
  for (char c : s) {
    if (!absl::ascii_isascii(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

}  // namespace

bool CJKPostProcessor::GetSpacingForm(const std::string& surface, std::string* form) {
  *form = surface;
  // ASCII tokens are spaced as they stand and are not normalized.
  if (IsAscii(surface)) return true;
  *form = UnicodeNormalizer::Normalize(surface);
  if (unicode_mapping_ != nullptr) {
    auto it = unicode_mapping_->find(*form);
    // Full-width punctuation whose ASCII key maps back to itself is unspaced.
    if (it != unicode_mapping_->end()) return it->second != surface;
  }
  // A token is unspaced only when its normalized form is non-ASCII and equal to its surface.
  return IsAscii(*form) || *form != surface;
}

bool CJKPostProcessor::DecideSpacing(bool odd_apostrophes, bool* space_before, bool* space_after,
                                     int* apostrophes, int* quotes, bool* current_spaced,
                                     bool* previous_spaced, std::string* form,
                                     std::string* previous_form, PreprocTextToken* previous,
                                     PreprocTextToken* current, PreprocTextToken* next) {
  if (*current_spaced) {
    *space_after = true;
    // A previous token that attaches to this one takes precedence over every other case.
    if (previous != nullptr && previous->AttachToNextToken()) {
      *space_before = false;
    } else if (*previous_spaced) {
      *space_before = true;
    } else if (no_space_at_script_change_) {
      *space_before = false;
    }
    BasePostProcessor::DecideSpacing(odd_apostrophes, space_before, space_after, apostrophes,
                                     quotes, current_spaced, previous_spaced, form,
                                     previous_form, previous, current, next);
    *previous_spaced = true;
    return true;
  }
  // This branch is reached only for an unspaced token after a spaced one with space_before set,
  // which is a script change.
  if (*previous_spaced && *space_before) {
    if (no_space_at_script_change_) {
      *previous_spaced = false;
      return false;
    }
    // Without suppression, space_before stays set, and the previous token must not ask to attach
    // to this one.
    if (const PreprocTextToken* prevtoken = previous) {
      CHECK(!prevtoken->AttachToNextToken()) << base::EscapeForLog(prevtoken->surface());
    }
    *previous_spaced = false;
    return true;
  }
  *previous_spaced = false;
  return false;
}

}  // namespace legacy_postproc
}  // namespace nlp
