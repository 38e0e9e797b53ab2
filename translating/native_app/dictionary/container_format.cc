/*
 * Names segment types for dumps and messages, and computes the word checksum that validates files
 * and segments. WordSum adds only whole 4-byte words, so up to three bytes past the last whole
 * word do not affect the result.
 */
#include "translating/native_app/dictionary/container_format.h"

namespace translating::native_app::mergeddict {
namespace {

// Indexed by type value, so the order must follow MergedDictSegmentType, with one entry for each
// of the 48 types.
constexpr const char* kSegmentTypeNames[kNumSegmentTypes] = {
    "ZeroUnusedA",
    "ZeroUnusedB",
    "End",
    "Encoding",
    "SharedWordsLangA",
    "SharedWordsLangB",
    "SourceOnlyWordsLangA",
    "SourceOnlyWordsLangB",
    "TargetOnlyWordsLangA",
    "TargetOnlyWordsLangB",
    "TargetLangModelLangA",
    "TargetLangModelLangB",
    "PhrasesLangA",
    "PhrasesLangB",
    "NgramsLangA",
    "NgramsLangB",
    "TranslatesLangA",
    "TranslatesLangB",
    "SourceOcrWordsLangA",
    "SourceOcrWordsLangB",
    "SourceTrigramsLangA",
    "SourceTrigramsLangB",
    "SourceSegmentationLangA",
    "SourceSegmentationLangB",
    "TransliterationLangA",
    "TransliterationLangB",
    "eSegC2CLangA",
    "eSegC2CLangB",
    "eSegUpdateLangA",
    "eSegUpdateLangB",
    "eSegDecoderOptionsLangA",
    "eSegDecoderOptionsLangB",
    "eSegCompoundSplitterModelA",
    "eSegCompoundSplitterModelB",
    "eSegReorderModelLangA",
    "eSegReorderModelLangB",
    "eSegSrcCharLMLangA",
    "eSegSrcCharLMLangB",
    "eSegSrcWPMModelLangA",
    "eSegSrcWPMModelLangB",
    "eSegSrcWPMVocabLangA",
    "eSegSrcWPMVocabLangB",
    "eSegTrgWPMVocabLangA",
    "eSegTrgWPMVocabLangB",
    "eSegNMTDecOptionsLangA",
    "eSegNMTDecOptionsLangB",
    "eSegNMTGraphLangA",
    "eSegNMTGraphLangB",
};

}  // namespace

const char* SegmentTypeName(uint32_t type) {
  // Any value from 48 up gets "UNKNOWN" instead of an index past the array.
  return type < kNumSegmentTypes ? kSegmentTypeNames[type] : "UNKNOWN";
}

uint32_t WordSum(const uint8_t* data, size_t n) {
  const size_t words = n / 4;
  uint32_t lanes[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  size_t i = 0;
  // Eight running sums keep the additions in each group independent; since addition mod 2^32 is
  // associative and commutative, combining them gives the same result as a single running sum.
  for (; i + 8 <= words; i += 8) {
    for (int k = 0; k < 8; ++k) lanes[k] += ReadU32(data + 4 * (i + k));
  }
  uint32_t sum = 0;
  for (uint32_t lane : lanes) sum += lane;
  // Words left after the last full group of eight are added directly; e.g. 3 of 19.
  for (; i < words; ++i) sum += ReadU32(data + 4 * i);
  return sum;
}

// A region whose checksum field holds this value sums to 0xFFFFFFFF, since x + ~x is all ones.
uint32_t ComplementedWordSum(const uint8_t* data, size_t n) { return ~WordSum(data, n); }

}  // namespace translating::native_app::mergeddict
