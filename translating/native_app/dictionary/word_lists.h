// Id-addressed lists of dictionary segments: block indexes and word bytes.
//
// A list segment covers the ids [firstnum, nextnum). Its block index (at
// the u32 offset stored at segment offset 32) is a u32 block count, one
// unread u32, then 16-byte records {first id, bit offset, bits per item,
// fourth word} sorted by first id, followed by one more record whose bit
// offset ends the last block. BlockIndex views only the records that lie
// inside the segment; a count that claims more makes the index empty. Word
// lists keep their character area at the u32 offset stored at 36.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_WORD_LISTS_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_WORD_LISTS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "translating/native_app/dictionary/container_format.h"

namespace translating::native_app::mergeddict {

struct BlockRecord {
  uint32_t first_id = 0;
  uint32_t bit_offset = 0;
  uint32_t bits = 0;
  uint32_t fourth = 0;
};

class BlockIndex {
 public:
  // The index at the offset stored at segment offset 32.
  static BlockIndex OfSegment(const SegmentEntry& seg);

  // False when the stored count claims records outside the segment.
  bool valid() const { return valid_; }
  uint32_t count() const { return count_; }
  BlockRecord block(uint32_t k) const;
  // The record behind the last block, when the segment holds it.
  std::optional<BlockRecord> end_record() const;

 private:
  const uint8_t* records_ = nullptr;
  uint32_t count_ = 0;
  bool has_end_ = false;
  bool valid_ = false;
};

// First segment in list order with firstnum <= id < nextnum, or null.
const SegmentEntry* FindContainingSegment(const std::vector<SegmentEntry>& lists, uint32_t id);

// Position of the last block whose first id <= id; none before the first.
std::optional<uint32_t> FindBlockForId(const BlockIndex& index, uint32_t id);

inline constexpr char kIdentityWord[] = "-IDENTITY-";
inline constexpr char kUnknownIdWord[] = "-bogus-";

// Coded bytes of word `id`: "" for 0, "-IDENTITY-" for 1, "-bogus-" when
// no list holds it, "" when no block or no bytes of the segment hold it.
std::string WordBytesById(const std::vector<SegmentEntry>& lists, uint32_t id);

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_WORD_LISTS_H_
