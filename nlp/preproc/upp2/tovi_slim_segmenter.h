// The process-wide segmenter over the built-in neural model.
//
// GetSingleton creates it on first use (once per process, never destroyed);
// a built-in model that fails to load ends the process ("Invalid segmenter:
// most likely, missing / corrupted model data; see earlier error logs"),
// since the model is compiled in. Segment is safe on any number of threads.
// The names "CHINESE_TOVI_SLIM", "JAPANESE_TOVI_SLIM", "KOREAN_TOVI_SLIM"
// and "THAI_TOVI_SLIM" are registered in Registerer<SegmenterInterface>;
// their factories return this singleton, which callers must not delete.
#ifndef NLP_PREPROC_UPP2_TOVI_SLIM_SEGMENTER_H_
#define NLP_PREPROC_UPP2_TOVI_SLIM_SEGMENTER_H_

#include <memory>
#include <string>
#include <vector>

#include "nlp/preproc/upp2/segmenter_interface.h"
#include "nlp/tovi/components/segmentation/mobile/binary-segmenter.h"

namespace nlp {
namespace universal_preprocessor {

class TOVISlimSegmenter : public SegmenterInterface {
 public:
  TOVISlimSegmenter();

  static TOVISlimSegmenter* GetSingleton();

  // Fatal when `tokens` is null.
  void Segment(absl::string_view text, std::vector<std::string>* tokens) const override;

 private:
  std::unique_ptr<nlp_tovi::mobile::SegmenterForTranslate> segmenter_;
};

}  // namespace universal_preprocessor
}  // namespace nlp

#endif  // NLP_PREPROC_UPP2_TOVI_SLIM_SEGMENTER_H_
