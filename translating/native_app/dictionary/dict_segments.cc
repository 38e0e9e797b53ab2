/*
 * Validates a loaded dictionary's segments and sorts them by role into a DictSegments. Each role
 * has its own bounds check. A word list needs an ordered block index closed by an end record that
 * fits in the character area. Phrase, n-gram and translates segments need their bit array and
 * entry width to fit. CollectDictSegments walks the table once, takes the side from the type's low
 * bit compared with the direction, and gives up on the first failed check.
 */
#include "translating/native_app/dictionary/dict_segments.h"

#include "translating/native_app/dictionary/bit_array.h"
#include "translating/native_app/dictionary/chinese_script.h"
#include "translating/native_app/dictionary/segment_fields.h"
#include "translating/native_app/dictionary/word_lists.h"

namespace translating::native_app::mergeddict {
namespace {

// Translation entries are read as one field of W1 + W2 bits.
bool EntryWidthFits(const SegmentEntry& seg) {
  const std::array<int, 6> w = UnpackFieldWidths(SegmentU32(seg, kParam40Offset));
  // Widths of 16 and 16 give exactly 32 and pass; 20 and 13 give 33 and fail.
  return w[1] + w[2] <= 32;
}

bool BitArrayFits(const SegmentEntry& seg) {
  const uint64_t offset = SegmentU32(seg, kParam36Offset);
  // The four bytes at the stored offset must lie inside the segment before BitArray reads its
  // header there.
  return SegmentHas(seg, offset, 4) && BitArray::AtSegmentOffset(seg, offset).complete();
}

}  // namespace

bool CheckWordListSegment(const SegmentEntry& seg) {
  const BlockIndex index = BlockIndex::OfSegment(seg);
  // Without an end record the last block has no closing offset, so the list is refused.
  if (!index.valid() || !index.end_record().has_value()) return false;
  // Blocks follow each other in the character area, and the end record
  // closes the last one inside the segment.
  uint32_t previous = 0;
  for (uint32_t k = 0; k < index.count(); ++k) {
    // Equal offsets pass; only a block that starts before its predecessor fails.
    if (index.block(k).bit_offset < previous) return false;
    previous = index.block(k).bit_offset;
  }
  const uint32_t end = index.end_record()->bit_offset;
  // end / 8 rounds down: an end record at bit 64 needs 8 bytes of character area from the param-36
  // offset inside the segment.
  return end >= previous && SegmentHas(seg, SegmentU32(seg, kParam36Offset), end / 8);
}

bool CheckBitListSegment(const SegmentEntry& seg) {
  return BlockIndex::OfSegment(seg).valid() && BitArrayFits(seg) && EntryWidthFits(seg);
}

bool CheckTranslatesSegment(const SegmentEntry& seg) {
  return BitArrayFits(seg) && EntryWidthFits(seg);
}

bool CollectDictSegments(const std::vector<SegmentEntry>& segments, int direction,
                         DictSegments* out) {
  *out = DictSegments();
  bool have_encoding = false;
  for (const SegmentEntry& seg : segments) {
    const uint32_t type = SegmentTypeOf(seg);
    // With direction 0 even types are on the source side; with direction 1 odd types are.
    const bool source_side = static_cast<int>(type & 1) == direction;
    if (type == kEncoding) {
      const Encoding enc = Encoding::FromSegment(seg);
      if (enc.is_null()) return false;
      // The first encoding serves both sides. A later one replaces the target's encoding for
      // direction 0 and the source's for direction 1.
      if (!have_encoding) {
        out->src_encoding = out->trg_encoding = enc;
        have_encoding = true;
      } else if (direction == 0) {
        out->trg_encoding = enc;
      } else {
        out->src_encoding = enc;
      }
    } else if (IsWordListType(type)) {
      if (!CheckWordListSegment(seg)) return false;
      (source_side ? out->src_word_lists : out->trg_word_lists).push_back(seg);
    } else if ((IsPhraseListType(type) || IsNgramListType(type)) && !source_side) {
      if (!CheckBitListSegment(seg)) return false;
      if (IsPhraseListType(type)) {
        if (!SegmentHas(seg, kScoreTableOffset, kScoreTableSize)) return false;
        out->trg_phrases_params = seg.segment + kScoreTableOffset;
      }
      out->trg_word_lists.push_back(seg);
    } else if (TypePair(type) == kTranslatesLangA && source_side) {
      if (!CheckTranslatesSegment(seg)) return false;
      out->translates.push_back(seg);
    } else if (TypePair(type) == kTransliterationLangA && !source_side) {
      if (!CheckWordListSegment(seg)) return false;
      out->trg_transliterations.push_back(seg);
    } else if (type == kSegC2CLangA && seg.length >= kFullHeaderSize) {
      out->c2c_data = seg.segment + kFullHeaderSize;
      out->c2c_size = seg.length - kFullHeaderSize;
    }
  }
  if (out->c2c_data != nullptr && !CheckC2CSegment(out->c2c_data, out->c2c_size)) return false;
  return true;
}

}  // namespace translating::native_app::mergeddict
