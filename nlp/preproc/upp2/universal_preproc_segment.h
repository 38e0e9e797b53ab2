// UniversalPreprocSegment: splits a Chinese, Japanese, Korean or Thai token
// into words, each marked final. The token's script is that of its first
// character that is not Common (kana and Bopomofo count as Han, Greek and
// Cyrillic as Latin).
//   default mode: Thai, Hangul or Han tokens go to the built-in neural
//     segmenter (TOVISlimSegmenter);
//   "use_char_segmenter=true": Thai, Lao, Tibetan, Myanmar, Hangul, Khmer or
//     Han tokens are cut into single characters, runs of ASCII digits kept
//     together.
// The words are used only when they cover the token byte for byte (so a
// token holding a space is never split). Options other than
// use_char_segmenter are logged as warnings and ignored; a value of
// use_char_segmenter that is not a boolean is fatal (specs are compiled in).
#ifndef NLP_PREPROC_UPP2_UNIVERSAL_PREPROC_SEGMENT_H_
#define NLP_PREPROC_UPP2_UNIVERSAL_PREPROC_SEGMENT_H_

#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "nlp/preproc/upp2/universal_preproc_component.h"

namespace nlp {
namespace universal_preprocessor {

class UniversalPreprocSegment : public UniversalPreprocComponent {
 public:
  void Init(const std::string& options) override;
  void Process(int language, const UniversalPreprocTokenList& tokens,
               UniversalPreprocTokenList::const_iterator current,
               std::vector<UniversalPreprocToken>* new_tokens) const override;

  // The folded script of the first non-Common character, or 152 (none).
  static int FirstStrongScript(absl::string_view text);

 private:
  bool use_char_segmenter_ = false;
};

}  // namespace universal_preprocessor
}  // namespace nlp

#endif  // NLP_PREPROC_UPP2_UNIVERSAL_PREPROC_SEGMENT_H_
