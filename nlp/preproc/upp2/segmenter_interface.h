// A word segmenter as the universal preprocessor sees it: Segment replaces
// `tokens` with the words of `text` (spaces dropped), in text order.
#ifndef NLP_PREPROC_UPP2_SEGMENTER_INTERFACE_H_
#define NLP_PREPROC_UPP2_SEGMENTER_INTERFACE_H_

#include <string>
#include <vector>

#include "absl/strings/string_view.h"

namespace nlp {
namespace universal_preprocessor {

class SegmenterInterface {
 public:
  virtual ~SegmenterInterface() = default;
  virtual void Segment(absl::string_view text, std::vector<std::string>* tokens) const = 0;
};

}  // namespace universal_preprocessor
}  // namespace nlp

#endif  // NLP_PREPROC_UPP2_SEGMENTER_INTERFACE_H_
