// nlp::PreprocAddPeriod ("PreprocAddPeriod"): gives a short sentence a
// final period when its last word does not already end in punctuation.
//
// Options: max_sent_len (int, default 5), ignore_punct_sequences,
// use_wpm_tokens, skip_operation (booleans, default false), mode
// (tokenize by default, or annotate). The last word is the last token, or
// the one before a final "</s>". Tokenize adds the period as a token after
// the last word when the segment has fewer than max_sent_len tokens;
// Annotate appends it as APPENDED_TEXT of the last word when the pieces of
// the tokens' final forms number fewer than max_sent_len. Either marks the
// segment PERIOD_ADDED. The period is "▁." with use_wpm_tokens, else ".".
// "Ends in punctuation": the last character is in Unicode category P; with
// ignore_punct_sequences only a one-character punctuation token counts.
// skip_operation makes both calls no-ops unless the request's
// apply_skipped_operations is set.
//
// Init ends the process on a bad option; ValidateOptions reports it.
#ifndef NLP_PREPROC_INTERNAL_PREPROC_ADD_PERIOD_H_
#define NLP_PREPROC_INTERNAL_PREPROC_ADD_PERIOD_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "nlp/common/segment.pb.h"
#include "nlp/preproc/internal/preproc_component.h"

namespace nlp {

class PreprocAddPeriod : public PreprocComponent {
 public:
  void Init(const std::string& options) override;
  bool ValidateOptions(const std::string& options, std::string* error) const override;
  void Tokenize(const ExtendedPreprocOptions& options,
                std::vector<std::unique_ptr<PreprocSegment>>* segments) override;
  void Annotate(const ExtendedPreprocOptions& options,
                std::vector<std::unique_ptr<PreprocSegment>>* segments) override;

  bool EndsInPunct(const nlp::Token& token) const;

 private:
  bool Skipped(const ExtendedPreprocOptions& options) const;
  const char* PeriodText() const;
  void TokenizeSegment(PreprocSegment* segment) const;
  void AnnotateSegment(PreprocSegment* segment) const;

  int32_t max_sent_len_ = 5;
  bool ignore_punct_sequences_ = false;
  bool use_wpm_tokens_ = false;
  bool skip_operation_ = false;
};

}  // namespace nlp

#endif  // NLP_PREPROC_INTERNAL_PREPROC_ADD_PERIOD_H_
