/*
 * Wraps the built-in segmentation model as one process-wide SegmenterInterface. The constructor
 * builds the model and stops the process if it is not valid. Segment turns the model's word
 * objects into plain strings and frees them. Four language names are registered with a factory
 * that hands out the same singleton.
 */
#include "nlp/preproc/upp2/tovi_slim_segmenter.h"

#include "absl/cleanup/cleanup.h"
#include "absl/strings/str_join.h"
#include "base/logging.h"
#include "nlp/preproc/upp2/universal_preproc_token.h"
#include "util/registration/registerer.h"

namespace nlp {
namespace universal_preprocessor {

TOVISlimSegmenter::TOVISlimSegmenter()
    : segmenter_(std::make_unique<nlp_tovi::mobile::SegmenterForTranslate>()) {
  // A model that fails to load ends the process here instead of letting later Segment calls run on
  // it.
  CHECK(segmenter_->is_valid())
      << "Invalid segmenter: most likely, missing / corrupted model data; "
      << "see earlier error logs";
}

TOVISlimSegmenter* TOVISlimSegmenter::GetSingleton() {
  // A function-local static is initialised once even when several threads arrive at the same time;
  // the object is never deleted, so it outlives every caller.
  static TOVISlimSegmenter* const singleton = new TOVISlimSegmenter();
  return singleton;
}

void TOVISlimSegmenter::Segment(absl::string_view text, std::vector<std::string>* tokens) const {
  VLOG(2) << "Using TOVI slim segmenter on text: " << TextForLog(text);
  CHECK(tokens != nullptr);
  // Output from an earlier call is cleared, so `tokens` holds only the words of this text.
  tokens->clear();
  std::vector<nlp_tovi::mobile::Token*> words;
  // The words are ours however the loop ends.
  const auto free_words = absl::MakeCleanup([&words] {
    for (nlp_tovi::mobile::Token* word : words) delete word;
  });
  segmenter_->Segment(text, &words);
  // Only each word's text is copied out, so nothing in `tokens` points into the words freed above.
  for (const nlp_tovi::mobile::Token* word : words) tokens->push_back(word->word());
  VLOG(2) << TextForLog(absl::StrJoin(*tokens, " "));
}

namespace {

// The named segmenter factories all hand out the singleton (never deleted).
SegmenterInterface* SlimSegmenter() { return TOVISlimSegmenter::GetSingleton(); }

using SegmenterRegisterer = Registerer<SegmenterInterface>;
// All four names share one factory and therefore one object; a caller cannot tell the languages
// apart by instance.
const SegmenterRegisterer::ObjectRegistration kChinese("CHINESE_TOVI_SLIM", __FILE__,
                                                       &SlimSegmenter);
const SegmenterRegisterer::ObjectRegistration kJapanese("JAPANESE_TOVI_SLIM", __FILE__,
                                                        &SlimSegmenter);
const SegmenterRegisterer::ObjectRegistration kKorean("KOREAN_TOVI_SLIM", __FILE__,
                                                      &SlimSegmenter);
const SegmenterRegisterer::ObjectRegistration kThai("THAI_TOVI_SLIM", __FILE__, &SlimSegmenter);

}  // namespace

}  // namespace universal_preprocessor
}  // namespace nlp
