#include "nlp/preproc/upp2/tovi_slim_segmenter.h"

#include "absl/strings/str_join.h"
#include "base/logging.h"
#include "nlp/preproc/upp2/universal_preproc_token.h"

namespace nlp {
namespace universal_preprocessor {

TOVISlimSegmenter::TOVISlimSegmenter()
    : segmenter_(std::make_unique<nlp_tovi::mobile::SegmenterForTranslate>()) {
  CHECK(segmenter_->is_valid())
      << "Invalid segmenter: most likely, missing / corrupted model data; "
      << "see earlier error logs";
}

TOVISlimSegmenter* TOVISlimSegmenter::GetSingleton() {
  static TOVISlimSegmenter* const singleton = new TOVISlimSegmenter();
  return singleton;
}

void TOVISlimSegmenter::Segment(absl::string_view text, std::vector<std::string>* tokens) const {
  VLOG(2) << "Using TOVI slim segmenter on text: " << TextForLog(text);
  CHECK(tokens != nullptr);
  tokens->clear();
  std::vector<nlp_tovi::mobile::Token*> words;
  segmenter_->Segment(text, &words);
  for (nlp_tovi::mobile::Token* word : words) {
    tokens->push_back(word->word());
    delete word;
  }
  VLOG(2) << TextForLog(absl::StrJoin(*tokens, " "));
}

}  // namespace universal_preprocessor
}  // namespace nlp
