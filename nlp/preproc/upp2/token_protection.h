// The two steps that decide which pieces of text are never cut.
//
// SplitMarkupTags(tokens): the working list holds one token made from an
// input token; unless it is fixed, every markup tag named "a" or "br"
// (opening, closing, self-closing, with attributes) is cut out as a fixed
// token; the text before and after a tag stays (when it holds more than
// ASCII white space) with the token's fixed flag.
//
// ProtectToken(tokens, position) marks the token fixed when it is one
// character, an ASCII word, a number, fraction, time or phone number, an
// ordinal "<digits>." that is not the last token, a listed token, an
// abbreviation, a URL or e-mail address not ending in punctuation, or a
// hashtag or handle. The patterns are RE2 full matches.
//
// Built once; safe on any thread afterwards.
#ifndef NLP_PREPROC_UPP2_TOKEN_PROTECTION_H_
#define NLP_PREPROC_UPP2_TOKEN_PROTECTION_H_

#include <memory>
#include <set>
#include <string>

#include "absl/strings/string_view.h"
#include "nlp/preproc/upp2/universal_preproc_token.h"
#include "nlp/preproc/upp2/universal_token_matcher.h"
#include "re2/re2.h"

namespace nlp {
namespace universal_preprocessor {

class TokenProtection {
 public:
  // `token_matcher` must outlive this object.
  explicit TokenProtection(const UniversalTokenMatcher* token_matcher);

  void SplitMarkupTags(UniversalPreprocTokenList* tokens) const;
  bool IsMarkupTag(absl::string_view text) const;
  void ProtectToken(const UniversalPreprocTokenList& tokens,
                    UniversalPreprocTokenList::iterator position) const;

 private:
  const UniversalTokenMatcher* token_matcher_;
  std::unique_ptr<RE2> word_re_;
  std::unique_ptr<RE2> number_re_;
  std::unique_ptr<RE2> cardinal_re_;
  std::unique_ptr<RE2> fraction_re_;
  std::unique_ptr<RE2> time_re_;
  std::unique_ptr<RE2> phone_re_;
  std::unique_ptr<RE2> abbreviation_re_;
  std::unique_ptr<RE2> hashtag_re_;
  std::unique_ptr<RE2> html_tag_re_;
  std::set<std::string> html_tag_names_;
};

}  // namespace universal_preprocessor
}  // namespace nlp

#endif  // NLP_PREPROC_UPP2_TOKEN_PROTECTION_H_
