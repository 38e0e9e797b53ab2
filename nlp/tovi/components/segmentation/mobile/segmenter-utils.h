// Character-level helpers of the word segmenter.
//
// SplitUTF8Chars cuts a text into one view per character, the length taken
// from the lead byte's high four bits (0x0-0xB: 1, 0xC-0xD: 2, 0xE: 3, 0xF:
// 4; no further validation). A character that runs past the end or a zero
// byte rejects the whole text: an empty result and, at most once a minute
// across the process, ERROR "Input text not valid utf8" with the text's
// length (never its bytes).
// FillSentenceFromChars rebuilds a sentence with one token per view: word,
// start (first byte offset) and end (last byte offset, inclusive).
// IsSpaceChar: "\t", "\n" (by first byte) or one of the listed space
// characters; TokenHasValidOffsets checks a segmenter word against its text.
#ifndef NLP_TOVI_COMPONENTS_SEGMENTATION_MOBILE_SEGMENTER_UTILS_H_
#define NLP_TOVI_COMPONENTS_SEGMENTATION_MOBILE_SEGMENTER_UTILS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "nlp/tovi/components/common/mobile/sentence.pb.h"

namespace nlp_tovi {
namespace mobile {
namespace segmenter {

std::vector<absl::string_view> SplitUTF8Chars(absl::string_view text);
void FillSentenceFromChars(absl::string_view text, const std::vector<absl::string_view>& chars,
                           Sentence* sentence);
void BuildCharSentence(absl::string_view text, Sentence* sentence);
bool IsSpaceChar(absl::string_view s);
bool TokenHasValidOffsets(const Sentence& sentence, const Token& token);
std::string CodepointToUTF8(uint32_t code_point);

}  // namespace segmenter
}  // namespace mobile
}  // namespace nlp_tovi

#endif  // NLP_TOVI_COMPONENTS_SEGMENTATION_MOBILE_SEGMENTER_UTILS_H_
