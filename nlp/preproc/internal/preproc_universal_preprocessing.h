// nlp::PreprocUniversalPreprocessing ("PreprocUniversalPreprocessing",
// tokenize mode only): tokenises every segment with the universal
// preprocessor. Per segment it takes the user input (or, with
// ignore_user_input, the joined token texts), pre-normalises it (unless
// disabled), lifts inline '<translation text="T">content</translation>'
// markup out of it into FORCED_TRANSLATIONS spans, cuts it with the
// universal preprocessor, splits hyphenated tokens and tokens at blanks,
// post-normalises them, and replaces the segment by one whose tokens carry
// byte spans into the processed text (the new USER_INPUT). Rift groups (one
// per word of the input) follow every token derived from a word.
//
// Options: thai_sentence_breaking_strategy (stored only), upp_todo (a
// ':'-separated component list), use_offline_settings (bool: the offline
// todo list replaces upp_todo), skip_pre_normalization,
// skip_post_normalization (bools). Init ends the process on another key or
// a bad bool; ValidateOptions reports them.
//
// Markup whose word bookkeeping does not add up (a tag with empty content
// touching a word, a token before the first word) is treated as plain text
// for that segment, with a WARNING.
#ifndef NLP_PREPROC_INTERNAL_PREPROC_UNIVERSAL_PREPROCESSING_H_
#define NLP_PREPROC_INTERNAL_PREPROC_UNIVERSAL_PREPROCESSING_H_

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "nlp/preproc/internal/preproc_component.h"
#include "nlp/preproc/internal/upp_token_passes.h"

namespace nlp {

class PreprocUniversalPreprocessing : public PreprocComponent {
 public:
  // One inline translation: `content` starts at byte `begin` of the text.
  struct TranslationTag {
    std::string content;
    std::string translation;
    int32_t begin = 0;
  };

  static constexpr char kOfflineTodo[] =
      "left:finalpunct:emoticons:right:punctseq:symboldquot:symbolbrack:units:num:symbolsep:"
      "symbolmisc:symbolcons:contractions_light:dates:tovi_segment:";

  PreprocUniversalPreprocessing();
  ~PreprocUniversalPreprocessing() override;

  void Init(const std::string& options) override;
  bool ValidateOptions(const std::string& options, std::string* error) const override;
  void Tokenize(const ExtendedPreprocOptions& options,
                std::vector<std::unique_ptr<PreprocSegment>>* segments) override;

  const std::string& upp_todo() const { return upp_todo_; }

  // Drops U+00AD, U+2028, U+2029, U+202F and the control characters other
  // than TAB and LF (an invalid byte becomes U+FFFD).
  std::string RemoveIgnoredCharacters(absl::string_view text) const;

  // Rewrites `text` without the translation markup, records the tags and
  // rebuilds `rift_groups` (one per word) to follow the new words. False,
  // with everything unchanged, when the groups do not add up.
  static bool ExtractTranslationTags(std::string* text, std::vector<TranslationTag>* tags,
                                     std::vector<int32_t>* rift_groups);
  // One group per word -> one group per token (the group of the last word
  // starting at or before the token). False when a token starts before the
  // first word.
  static bool AlignRiftGroups(absl::string_view text, const UppTokens& tokens,
                              std::vector<int32_t>* rift_groups);

 private:
  // Tokenises one segment's text; false when the rift-group bookkeeping
  // does not add up (only possible with `extract_tags`).
  bool TokenizeText(const ExtendedPreprocOptions& options, bool bookkeeping, bool extract_tags,
                    std::string* text, std::vector<int32_t>* rift_groups,
                    std::vector<TranslationTag>* tags, UppTokens* tokens) const;
  void PreNormalize(int32_t language, bool bookkeeping, std::string* text,
                    std::vector<int32_t>* rift_groups) const;
  std::string NormalizeForLanguage(int32_t language, absl::string_view text) const;

  std::string thai_sentence_breaking_strategy_;
  std::string upp_todo_;
  // upp_todo_ without the names that have no component.
  std::string run_todo_;
  bool skip_pre_normalization_ = false;
  bool skip_post_normalization_ = false;
  std::set<int32_t> ignored_characters_;
};

}  // namespace nlp

#endif  // NLP_PREPROC_INTERNAL_PREPROC_UNIVERSAL_PREPROCESSING_H_
