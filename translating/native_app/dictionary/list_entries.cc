/*
 * Reads bit-packed n-gram records and phrase-list entries out of one segment. LocateItem finds the
 * block that holds an id through the segment's block index and computes the item's first bit.
 * ReadNgramRecord reads the continuation count and the own entry from there, and FindContinuation
 * binary-searches the fixed-stride continuations that follow. ReadPhraseEntry decodes alternatives
 * either in the fixed shape packed in the block's fourth field or as a run bounded by the block's
 * bits per item. Every score code after the first is the previous code plus a delta mapped through
 * QuantizedCodeFromByte.
 */
#include "translating/native_app/dictionary/list_entries.h"

#include <algorithm>
#include <optional>

#include "translating/native_app/dictionary/quantized_score.h"
#include "translating/native_app/dictionary/segment_fields.h"
#include "translating/native_app/dictionary/word_lists.h"

namespace translating::native_app::mergeddict {
namespace {

// Bit array, widths and the first bit of id t's item; false without a block.
bool LocateItem(const SegmentEntry& seg, uint32_t t, BitArray* bits, std::array<int, 6>* widths,
                uint64_t* position, BlockRecord* block) {
  const BlockIndex index = BlockIndex::OfSegment(seg);
  // When no block holds t, every output is left unwritten. Otherwise, with first_id 10, 30 bits
  // per item and bit offset 100, id 12 starts at bit (12 - 10) * 30 + 100 = 160.
  const std::optional<uint32_t> k = FindBlockForId(index, t);
  if (!k) return false;
  *block = index.block(*k);
  *bits = BitArray::AtSegmentOffset(seg, SegmentU32(seg, kParam36Offset));
  *widths = UnpackFieldWidths(SegmentU32(seg, kParam40Offset));
  *position = (uint64_t{t} - block->first_id) * block->bits + block->bit_offset;
  return true;
}

// Reads n words of `width` bits into `words`; see PhraseAlternative.
void ReadWords(const BitArray& bits, uint64_t* position, uint32_t width, uint64_t n,
               std::vector<uint32_t>* words) {
  uint64_t i = 0;
  // A zero width would read nothing, so it is handled like running past the array.
  for (; i < n && *position + width <= bits.nbits() && width != 0; ++i) {
    words->push_back(ReadBitFieldAdvance(bits, position, width));
  }
  if (i < n) {
    // Only up to two zeros are kept, so n = 5 with 3 words read adds 2 zeros, and n = 1000 with
    // none read also adds just 2.
    const uint64_t zeros = n - i < 2 ? n - i : 2;
    words->insert(words->end(), zeros, 0);
    *position += (n - i) * width;
  }
}

// Codes only grow; a long run of deltas stops at kMaxScoreCode instead of
// overflowing (valid entries stay far below it).
constexpr int kMaxScoreCode = 1 << 20;

// The delta is cut to its low byte before mapping. If the previous code is 40 and the byte maps to
// 16, the result is 56.
int NextScoreCode(int previous, uint32_t delta) {
  const int value = QuantizedCodeFromByte(static_cast<uint8_t>(delta));
  // The whole-sentence code replaces the running sum instead of being added to it.
  if (value == kWholeSentenceCode) return kWholeSentenceCode;
  return std::min(previous + value, kMaxScoreCode);
}

}  // namespace

bool ReadNgramRecord(const SegmentEntry& seg, uint32_t t, NgramRecord* record) {
  uint64_t position;
  BlockRecord block;
  if (!LocateItem(seg, t, &record->bits, &record->widths, &position, &block)) return false;
  const std::array<int, 6>& w = record->widths;
  // The layout is a W0-bit continuation count, then a (W1+W2)-bit own entry; the continuations
  // start right after these.
  record->continuations = ReadBitFieldAdvance(record->bits, &position, w[0]);
  record->own_entry = ReadBitFieldAdvance(record->bits, &position, w[1] + w[2]);
  record->continuation_start = position;
  return true;
}

bool FindContinuation(const NgramRecord& record, uint32_t next_id, uint32_t* entry) {
  const std::array<int, 6>& w = record.widths;
  // Each continuation is a W0-bit source id followed by a (W1+W2)-bit entry. With widths 8, 10 and
  // 5 the stride is 23, so probe mid = 2 reads its id at continuation_start + 46.
  const uint64_t stride = w[0] + w[1] + w[2];
  uint64_t lo = 0, hi = record.continuations;
  // The binary search needs the continuation ids in ascending order.
  while (lo < hi) {
    const uint64_t mid = lo + (hi - lo) / 2;
    const uint64_t at = record.continuation_start + mid * stride;
    const uint32_t id = ReadBitField(record.bits, at, w[0]);
    if (id == next_id) {
      *entry = ReadBitField(record.bits, at + w[0], w[1] + w[2]);
      return true;
    }
    if (id < next_id) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return false;
}

uint32_t NgramOwnEntry(const SegmentEntry& seg, uint32_t t) {
  NgramRecord record;
  // A missing block and a stored own entry of 0 both yield 0.
  return ReadNgramRecord(seg, t, &record) ? record.own_entry : 0;
}

bool ReadPhraseEntry(const SegmentEntry& seg, uint32_t t, int first_code,
                     std::vector<PhraseAlternative>* alternatives) {
  // Cleared first, so a false return leaves no alternatives.
  alternatives->clear();
  BitArray bits;
  std::array<int, 6> w;
  uint64_t position;
  BlockRecord block;
  if (!LocateItem(seg, t, &bits, &w, &position, &block)) return false;
  const uint32_t shape = block.fourth;
  if (shape != 0) {
    // Fixed shape: the count is in bits 8 and up, and each alternative k has ((shape >> 2k) & 3) +
    // 1 words. Shape 0x209 gives 2 alternatives, of 2 and then 3 words. A shape below 256 gives
    // none.
    const uint32_t count = shape >> 8;
    if (count > 4) return false;
    std::vector<uint32_t> deltas;
    // All count - 1 W3-bit deltas come before any words.
    for (uint32_t k = 1; k < count; ++k) deltas.push_back(ReadBitFieldAdvance(bits, &position, w[3]));
    int code = first_code;
    for (uint32_t k = 0; k < count; ++k) {
      PhraseAlternative alt;
      if (k > 0) code = NextScoreCode(code, deltas[k - 1]);
      alt.score_code = code;
      ReadWords(bits, &position, w[1], ((shape >> (2 * k)) & 3) + 1, &alt.words);
      alternatives->push_back(std::move(alt));
    }
    return true;
  }
  const uint64_t end = position + block.bits;
  int code = first_code;
  // Variable form: each item after the first starts with a W3-bit delta, then a W4-bit word count,
  // then the words. Reading stops at the item's bit budget or at the array's end.
  for (bool first = true; position < end && position < bits.nbits(); first = false) {
    const uint64_t item_start = position;
    PhraseAlternative alt;
    if (!first) code = NextScoreCode(code, ReadBitFieldAdvance(bits, &position, w[3]));
    alt.score_code = code;
    const uint32_t n = ReadBitFieldAdvance(bits, &position, w[4]);
    ReadWords(bits, &position, w[1], n, &alt.words);
    // An item that consumes no bits (all widths zero) would repeat forever, so it ends the entry.
    if (position == item_start) break;
    alternatives->push_back(std::move(alt));
  }
  return true;
}

}  // namespace translating::native_app::mergeddict
