// Layout of merged dictionary container files.
//
// A file is a 48-byte header followed by segments laid end to end; every
// segment starts with a 16-byte common header and, for all types but End and
// Encoding, a 16-byte dependency and numbering header. All integers are
// little-endian. A region is valid when WordSum over it is 0xFFFFFFFF; a
// writer stores ComplementedWordSum of the region taken with its checksum
// field zero. The readers here never look past the byte count they are given.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_CONTAINER_FORMAT_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_CONTAINER_FORMAT_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace translating::native_app::mergeddict {

// File header (MergedDictFileHeader).
inline constexpr uint8_t kFileSignature[6] = {0xa1, 0x59, 0xe9, 0xe8, 0xf1, 0x21};
inline constexpr size_t kFileHeaderSize = 48;
inline constexpr size_t kFileMajorOffset = 6;
inline constexpr size_t kFileMinorOffset = 7;
inline constexpr size_t kFileLengthOffset = 8;
inline constexpr size_t kFileChecksumOffset = 12;
inline constexpr size_t kLangAOffset = 16;
inline constexpr size_t kLangBOffset = 32;
inline constexpr size_t kLangSize = 16;
inline constexpr uint32_t kMinFileSize = 64;
inline constexpr uint32_t kMaxFileSize = 0x40000000;

// Segment header (MergedDictSegmentHeader).
inline constexpr size_t kSegmentTypeOffset = 0;
inline constexpr size_t kSegmentMajorOffset = 2;
inline constexpr size_t kSegmentMinorOffset = 3;
inline constexpr size_t kDependSrcTypeOffset = 4;
inline constexpr size_t kDependTargTypeOffset = 6;
inline constexpr size_t kSegmentLengthOffset = 8;
inline constexpr size_t kSegmentChecksumOffset = 12;
inline constexpr size_t kDependSrcOffset = 16;
inline constexpr size_t kDependTargOffset = 20;
inline constexpr size_t kFirstNumOffset = 24;
inline constexpr size_t kNextNumOffset = 28;
inline constexpr size_t kCommonHeaderSize = 16;
inline constexpr size_t kFullHeaderSize = 32;
inline constexpr uint32_t kMaxSegmentLength = 0x10000000;
inline constexpr uint32_t kMaxEncodingLength = 4096;
inline constexpr uint32_t kEndSegmentLength = 16;
inline constexpr size_t kMaxSegments = 100;

// MergedDictSegmentType; the low bit is the side (even: LangA, odd: LangB).
enum MergedDictSegmentType : uint16_t {
  // Types 0 and 1 name no segment; they keep the numbering (a type's low bit
  // is its side).
  kZeroUnusedA = 0,
  kZeroUnusedB = 1,
  kEnd = 2,
  kEncoding = 3,
  kSharedWordsLangA = 4,
  kSharedWordsLangB = 5,
  kSourceOnlyWordsLangA = 6,
  kSourceOnlyWordsLangB = 7,
  kTargetOnlyWordsLangA = 8,
  kTargetOnlyWordsLangB = 9,
  kTargetLangModelLangA = 10,
  kTargetLangModelLangB = 11,
  kPhrasesLangA = 12,
  kPhrasesLangB = 13,
  kNgramsLangA = 14,
  kNgramsLangB = 15,
  kTranslatesLangA = 16,
  kTranslatesLangB = 17,
  kSourceOcrWordsLangA = 18,
  kSourceOcrWordsLangB = 19,
  kSourceTrigramsLangA = 20,
  kSourceTrigramsLangB = 21,
  kSourceSegmentationLangA = 22,
  kSourceSegmentationLangB = 23,
  kTransliterationLangA = 24,
  kTransliterationLangB = 25,
  kSegC2CLangA = 26,
  kSegC2CLangB = 27,
  kSegUpdateLangA = 28,
  kSegUpdateLangB = 29,
  kSegDecoderOptionsLangA = 30,
  kSegDecoderOptionsLangB = 31,
  kSegCompoundSplitterModelA = 32,
  kSegCompoundSplitterModelB = 33,
  kSegReorderModelLangA = 34,
  kSegReorderModelLangB = 35,
  kSegSrcCharLMLangA = 36,
  kSegSrcCharLMLangB = 37,
  kSegSrcWPMModelLangA = 38,
  kSegSrcWPMModelLangB = 39,
  kSegSrcWPMVocabLangA = 40,
  kSegSrcWPMVocabLangB = 41,
  kSegTrgWPMVocabLangA = 42,
  kSegTrgWPMVocabLangB = 43,
  kSegNMTDecOptionsLangA = 44,
  kSegNMTDecOptionsLangB = 45,
  kSegNMTGraphLangA = 46,
  kSegNMTGraphLangB = 47,
};
inline constexpr uint16_t kNumSegmentTypes = 48;

// Name of a segment type as the dump prints it; "UNKNOWN" above 47.
const char* SegmentTypeName(uint32_t type);

// End and Encoding carry no dependency header.
inline bool IsEndOrEncoding(uint32_t type) { return type == kEnd || type == kEncoding; }

// One loaded file of a dictionary: its bytes and their count.
struct DictBuffer {
  const uint8_t* data = nullptr;
  uint32_t size = 0;
};

// One row of the segment table: the segment's first byte, its length and
// its offset in its file.
struct SegmentEntry {
  const uint8_t* segment = nullptr;
  uint32_t length = 0;
  uint32_t offset = 0;
};

inline uint16_t ReadU16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t ReadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline void WriteU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void WriteU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Sum modulo 2^32 of the floor(n / 4) little-endian words at data.
uint32_t WordSum(const uint8_t* data, size_t n);
// ~WordSum(data, n).
uint32_t ComplementedWordSum(const uint8_t* data, size_t n);

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_CONTAINER_FORMAT_H_
