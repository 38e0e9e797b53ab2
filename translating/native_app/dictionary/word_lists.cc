/*
 * Finds a word's coded bytes in four steps. FindContainingSegment picks the list whose id range
 * holds the id. BlockIndex::OfSegment views that segment's block records, and FindBlockForId picks
 * the block. WordBytesById then slices the fixed-width item out of the character area. Each step
 * returns an empty result rather than reading outside the segment.
 */
#include "translating/native_app/dictionary/word_lists.h"

#include "translating/native_app/dictionary/segment_fields.h"

namespace translating::native_app::mergeddict {

BlockIndex BlockIndex::OfSegment(const SegmentEntry& seg) {
  BlockIndex index;
  const uint64_t offset = SegmentU32(seg, kParam32Offset);
  // The 8 bytes are the block count and the unread u32 that follows it.
  if (!SegmentHas(seg, offset, 8)) return index;
  const uint64_t count = ReadU32(seg.segment + offset);
  // This is the number of whole records that fit after the header. With 72 bytes left, room is 4:
  // a count of 3 is valid and has an end record, while a count of 4 is valid without one.
  const uint64_t room = (seg.length - offset - 8) / 16;
  if (count > room) return index;
  index.records_ = seg.segment + offset + 8;
  index.count_ = static_cast<uint32_t>(count);
  index.has_end_ = count < room;
  index.valid_ = true;
  return index;
}

BlockRecord BlockIndex::block(uint32_t k) const {
  // There is no bounds check here; callers keep k below count, or equal to count only when the end
  // record exists.
  const uint8_t* p = records_ + 16 * static_cast<uint64_t>(k);
  return BlockRecord{ReadU32(p), ReadU32(p + 4), ReadU32(p + 8), ReadU32(p + 12)};
}

std::optional<BlockRecord> BlockIndex::end_record() const {
  if (!has_end_) return std::nullopt;
  return block(count_);
}

const SegmentEntry* FindContainingSegment(const std::vector<SegmentEntry>& lists, uint32_t id) {
  for (const SegmentEntry& seg : lists) {
    if (SegmentFirstNum(seg) <= id && id < SegmentNextNum(seg)) return &seg;
  }
  return nullptr;
}

std::optional<uint32_t> FindBlockForId(const BlockIndex& index, uint32_t id) {
  // Upper bound on first ids: ties go to the last of equal first ids.
  uint32_t lo = 0, hi = index.count();
  while (lo < hi) {
    const uint32_t mid = lo + (hi - lo) / 2;
    if (index.block(mid).first_id <= id) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  // lo stays 0 when every first id exceeds id. With first ids {5, 9}, id 3 finds no block and id 9
  // ends at lo 2, which selects block 1.
  if (lo == 0) return std::nullopt;
  return lo - 1;
}

std::string WordBytesById(const std::vector<SegmentEntry>& lists, uint32_t id) {
  if (id == 0) return std::string();
  if (id == 1) return kIdentityWord;
  const SegmentEntry* seg = FindContainingSegment(lists, id);
  if (seg == nullptr) return kUnknownIdWord;
  const BlockIndex index = BlockIndex::OfSegment(*seg);
  const std::optional<uint32_t> k = FindBlockForId(index, id);
  if (!k) return std::string();
  const BlockRecord block = index.block(*k);
  // Items are whole bytes: 24 bits give width 3, so id first_id + 2 starts 6 bytes past the
  // block's byte offset in the character area.
  const uint64_t width = block.bits / 8;
  const uint64_t start = uint64_t{SegmentU32(*seg, kParam36Offset)} + block.bit_offset / 8 +
                         (uint64_t{id} - block.first_id) * width;
  // An item that would reach past the segment's end yields "" instead of bytes.
  if (!SegmentHas(*seg, start, width)) return std::string();
  return std::string(reinterpret_cast<const char*>(seg->segment + start), width);
}

}  // namespace translating::native_app::mergeddict
