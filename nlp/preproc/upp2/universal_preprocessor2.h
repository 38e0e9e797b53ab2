// UniversalPreprocessor2: the rule-based tokeniser.
//
// Process(language, todo, tokens, out) tokenises each input token: its
// characters are normalised to canonical look-alikes, markup tags a/br are
// cut out, the text is split at blanks and where the script changes, and
// each piece is then protected (numbers, abbreviations, listed tokens, URLs,
// e-mail addresses, hashtags become final) or offered to the components
// named in `todo` (short names separated by ':'), in order, until one splits
// it; the pieces are examined again. Output tokens carry the caller's own
// characters and byte offsets into the caller's text (input token `begin`
// plus the position inside its text). A fixed input token comes out
// unchanged; empty or blank-only input produces nothing. With language
// UNKNOWN_LANGUAGE (26) the language is guessed from kana/Bopomofo.
// ProcessText runs Process on one token holding the whole text.
//
// Normalize(language, text, offsets, force_chillu) makes text structurally
// valid UTF-8 (bad bytes become blanks), NFC-normalises it (keeping HTML
// character references) and, for Malayalam or when forced, rewrites old
// chillu sequences; offsets (optional) records the edits.
//
// Any text is safe: ill-formed UTF-8 in Process never reads outside the
// input and every output offset lies on a character start of the caller's
// text. An unknown name in `todo` and a component that breaks its contract
// end the process (both are programming errors). Log lines never hold the
// caller's whole text.
//
// GetSingleton builds the process-wide instance (never destroyed) from the
// compiled-in component specs plus "UniversalPreprocSegment/segment",
// creating the components whose types are linked in. After construction
// the object is read-only and safe on any number of threads.
#ifndef NLP_PREPROC_UPP2_UNIVERSAL_PREPROCESSOR2_H_
#define NLP_PREPROC_UPP2_UNIVERSAL_PREPROCESSOR2_H_

#include <memory>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "i18n/icu/offsetmap.h"
#include "nlp/preproc/upp2/char_normalization.h"
#include "nlp/preproc/upp2/token_protection.h"
#include "nlp/preproc/upp2/universal_preproc_component.h"
#include "nlp/preproc/upp2/universal_preproc_token.h"
#include "nlp/preproc/upp2/universal_token_matcher.h"

namespace nlp {
namespace universal_preprocessor {

class UniversalPreprocessor2 {
 public:
  // The compiled-in comma-separated component spec list (22 specs).
  static absl::string_view BuiltInComponentSpecs();

  // Builds the preprocessor over `component_specs` (comma-separated) plus
  // "UniversalPreprocSegment/segment"; specs of types that are not linked
  // in are left out with one WARNING.
  explicit UniversalPreprocessor2(absl::string_view component_specs);
  UniversalPreprocessor2(const UniversalPreprocessor2&) = delete;
  UniversalPreprocessor2& operator=(const UniversalPreprocessor2&) = delete;

  static UniversalPreprocessor2* GetSingleton();
  static std::string GetDefaultTodo();

  void ProcessText(int language, absl::string_view todo, absl::string_view text,
                   std::vector<UniversalPreprocToken>* out) const;
  void Process(int language, absl::string_view todo,
               const std::vector<UniversalPreprocToken>& tokens,
               std::vector<UniversalPreprocToken>* out) const;
  void Normalize(int language, std::string* text, OffsetMap* offsets, bool force_chillu) const;

  // Whether a component with this short name was created.
  bool HasComponent(absl::string_view short_name) const;
  // `todo` without the names that have no component (for callers that run
  // before every component type is linked in).
  std::string AvailableTodo(absl::string_view todo) const;

 private:
  void ProcessOne(int language, const std::vector<UniversalPreprocComponent*>& components,
                  const UniversalPreprocToken& input,
                  std::vector<UniversalPreprocToken>* out) const;
  void RunComponents(int language, const std::vector<UniversalPreprocComponent*>& components,
                     UniversalPreprocTokenList* tokens) const;

  UniversalTokenMatcher token_matcher_;
  std::unique_ptr<TokenProtection> protection_;
  CharMap char_map_;
  std::unique_ptr<UniversalPreprocComponentFactory> factory_;
};

}  // namespace universal_preprocessor
}  // namespace nlp

#endif  // NLP_PREPROC_UPP2_UNIVERSAL_PREPROCESSOR2_H_
