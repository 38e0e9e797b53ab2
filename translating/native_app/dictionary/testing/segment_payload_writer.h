// Payload writers for the segments the dictionary lookups read, for test
// fixtures, fuzz seeds and benchmarks (never used by the readers).
//
// Payloads go into SegmentSpec::payload (container_writer.h): Encoding from
// segment offset 16, every other type from offset 32. List payloads put the
// parameter words at segment offsets 32-47 (block index offset, area offset,
// field widths or table offset, 0), a 32-byte score table at 48 when one is
// given, then the block index, then the area. The writers lay out exactly
// what they are given, so tests can also describe broken data.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_TESTING_SEGMENT_PAYLOAD_WRITER_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_TESTING_SEGMENT_PAYLOAD_WRITER_H_

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "translating/native_app/dictionary/container_format.h"
#include "translating/native_app/dictionary/testing/container_writer.h"

namespace translating::native_app::mergeddict::fixtures {

// Bits least significant first; Finish() gives u32 nbits and the words.
class BitWriter {
 public:
  void Put(uint32_t value, int width);
  uint64_t size() const { return nbits_; }
  std::string Finish() const;

 private:
  std::vector<uint32_t> words_;
  uint64_t nbits_ = 0;
};

// The six 5-bit widths packed into one word.
uint32_t PackFieldWidths(int w0, int w1, int w2, int w3, int w4, int w5 = 0);

struct EncodingSpec {
  uint32_t charactersize = 1;
  uint8_t t1[256] = {};
  uint8_t t2[256] = {};
  uint8_t t3[256] = {};
  uint8_t t4[256] = {};
  uint16_t decode[256] = {};
  std::vector<std::pair<uint16_t, uint8_t>> index;  // sorted by key
};

// A one-byte coding: codes 0-127 are ASCII, codes 128 on the `extra` code
// points in order (indexed). T1/T2 map ASCII case; T3 is the letter class
// of a lower-case code (ASCII: itself); T4 the sort key (ASCII lower case).
// `variants` gives, for an extra code point, the ASCII letter it is a
// variant of (same T3 and T4 as that letter).
EncodingSpec LatinEncoding(const std::vector<uint16_t>& extra = {},
                           const std::map<uint16_t, char>& variants = {});
// LatinEncoding with T4 as letter classes that fit the OCR index's 5-bit
// key fields: a-z and A-Z 1-26 (variants their letter's class), digits 27,
// everything else 0. Word order under it is the letters' order.
EncodingSpec ClassLatinEncoding(const std::vector<uint16_t>& extra = {},
                                const std::map<uint16_t, char>& variants = {});
// A two-byte coding whose index holds the given Unicode high bytes.
EncodingSpec TwoByteEncoding(const std::vector<uint8_t>& high_bytes);
std::string EncodingPayload(const EncodingSpec& spec);

// Coded bytes of UTF-8 `text` under a one-byte spec (test helper).
std::string CodeLatin(const EncodingSpec& spec, const std::string& text);

struct ListBlock {
  uint32_t first_id = 0;
  uint32_t bit_offset = 0;
  uint32_t bits = 0;
  uint32_t fourth = 0;
};

struct ListLayout {
  uint32_t param40 = 0;
  std::string score_table;  // empty or 32 bytes
  std::vector<ListBlock> blocks;
  uint32_t end_bit_offset = 0;
  std::string area;
};
std::string ListPayload(const ListLayout& layout);

// A word list of coded words, ids from first_id: block k holds the words of
// k + 1 bytes, sorted by T4 keys (one-byte spec) or bytes (two-byte spec or
// null), stable. ids maps each word to its id.
struct WordListBuild {
  std::string payload;
  std::map<std::string, uint32_t> ids;
  uint32_t nextnum = 0;
};
WordListBuild BuildWordList(const std::vector<std::string>& coded_words, uint32_t first_id,
                            const EncodingSpec* spec);

// Transliteration segment payload: `words` (UTF-8, byte order) and a table
// from target word id to transliteration id.
WordListBuild BuildTransliteration(const std::vector<std::string>& words, uint32_t first_id,
                                   const std::vector<uint32_t>& table);

// One field of a bit-packed item.
using Field = std::pair<uint32_t, int>;  // value, width
struct BitBlock {
  uint32_t first_id = 0;
  uint32_t bits_per_item = 0;
  uint32_t fourth = 0;  // entry shape of phrase lists
  std::vector<std::vector<Field>> items;  // each padded to bits_per_item
};
// Phrases (with a score table) and Ngrams payloads.
std::string BitListPayload(uint32_t widths, const std::vector<BitBlock>& blocks,
                           const std::string& score_table);
// Translates payload: one W1 + W2 bit entry per source id from firstnum.
std::string TranslatesPayload(uint32_t widths, const std::vector<uint32_t>& entries);

std::string IntegerScoreTable(const std::vector<uint16_t>& slope,
                              const std::vector<uint16_t>& base);
std::string FloatScoreTable(const std::vector<float>& scale, const std::vector<float>& offset);

// Translation entry of a target reference and a 9-bit score.
inline uint32_t MakeEntry(uint32_t target, uint32_t score9) { return (score9 << 23) | target; }

// C2C body: single tables {from, to}, pair tables {key, value}.
using C2CSingles = std::vector<std::pair<uint16_t, uint16_t>>;
using C2CPairs = std::vector<std::pair<uint32_t, uint32_t>>;
std::string C2CPayload(const C2CSingles& t0, const C2CSingles& t1, const C2CPairs& t2,
                       const C2CPairs& t3);

// Payload of the segments whose data is a u64 byte count at offset 32 and
// the data at 40 (reordering and neural segments).
std::string SizedPayload(const std::string& data);
// Compound splitter payload (from segment offset 16): "length=N:" + model.
std::string CompoundSplitterPayload(const std::string& model);
// The same with N written in twelve digits (leading zeros): payload bytes
// 8-15 are read as the segment's numbering words (firstnum <= nextnum),
// which the zeros keep in order for models of fewer than 10^7 bytes.
constexpr size_t kMaxPaddedCompoundModelSize = 9999999;
inline bool PaddedCompoundSplitterPayloadFits(size_t model_size) {
  return model_size <= kMaxPaddedCompoundModelSize;
}
std::string PaddedCompoundSplitterPayload(const std::string& model);
// Phrase-decoder options blob: decimal byte count, ':', the bytes.
std::string CountedBlob(const std::string& bytes);
// A u32 (e.g. the SourceSegmentation parameter word).
std::string U32Payload(uint32_t value);

// Built segments kept at stable addresses, with their table rows.
class SegmentSet {
 public:
  SegmentEntry Add(const SegmentSpec& spec);
  const std::vector<SegmentEntry>& entries() const { return entries_; }

 private:
  std::deque<std::string> bytes_;
  std::vector<SegmentEntry> entries_;
};

}  // namespace translating::native_app::mergeddict::fixtures

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_TESTING_SEGMENT_PAYLOAD_WRITER_H_
