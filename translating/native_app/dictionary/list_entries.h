// Records of the bit-packed target lists: n-gram records and phrase entries.
//
// Both lists keep a block index at the u32 offset stored at segment offset
// 32, a bit array at the offset stored at 36 and the field widths W0-W5 at
// 40. The record or entry of id t starts at bit (t - first id) * bits per
// item + bit offset of t's block. Reads go through BitArray, so fields past
// the array read as 0; phrase entries stop at the first item that consumes
// no bits, and words past the array are not read one by one, so hostile
// widths and counts cost no more than the bits present.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_LIST_ENTRIES_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_LIST_ENTRIES_H_

#include <array>
#include <cstdint>
#include <vector>

#include "translating/native_app/dictionary/bit_array.h"
#include "translating/native_app/dictionary/container_format.h"

namespace translating::native_app::mergeddict {

// Translation entry: low 23 bits target reference, score code (entry >> 23) * 8.
inline uint32_t EntryTarget(uint32_t entry) { return entry & 0x7FFFFF; }
inline int EntryScoreCode(uint32_t entry) { return static_cast<int>(entry >> 23) * 8; }

// One n-gram record: M continuations behind the record's own entry.
struct NgramRecord {
  BitArray bits;
  std::array<int, 6> widths{};
  uint32_t continuations = 0;
  uint32_t own_entry = 0;
  uint64_t continuation_start = 0;  // bit position of continuation 0
};

// False when no block holds t.
bool ReadNgramRecord(const SegmentEntry& seg, uint32_t t, NgramRecord* record);

// The entry of the continuation by source word `next_id`; false when absent.
bool FindContinuation(const NgramRecord& record, uint32_t next_id, uint32_t* entry);

// The n-gram's own entry, 0 when no block holds t.
uint32_t NgramOwnEntry(const SegmentEntry& seg, uint32_t t);

// One alternative of a phrase entry: its score code and its W1-bit word
// ids in order. Words past the bit array read as 0; of such a tail at most
// two zeros are kept, which is all any reader of the words can tell apart.
struct PhraseAlternative {
  int score_code = 0;
  std::vector<uint32_t> words;
};

// The alternatives of phrase-list entry t, the first with `first_code`.
// False when no block holds t or a fixed shape claims more than four
// alternatives.
bool ReadPhraseEntry(const SegmentEntry& seg, uint32_t t, int first_code,
                     std::vector<PhraseAlternative>* alternatives);

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_LIST_ENTRIES_H_
