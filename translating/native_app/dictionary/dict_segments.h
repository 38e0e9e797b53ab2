// The segment pointers of a dictionary state that the lookups read.
//
// CollectDictSegments sorts the rows of a validated segment table by type
// and side (a source-side type has the low bit equal to `direction`) into
// the lists the lookups use, and checks every collected segment's stored
// offsets, counts and widths against the segment: a segment that points
// outside itself, or a C2C body that CheckC2CSegment rejects, fails the
// collection, and with it the dictionary load. Pointers refer into the
// loaded files, which must outlive the lists. The rest of the dictionary
// state (models, decoders, rules) is built elsewhere.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_DICT_SEGMENTS_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_DICT_SEGMENTS_H_

#include <cstdint>
#include <vector>

#include "translating/native_app/dictionary/container_format.h"
#include "translating/native_app/dictionary/word_encoding.h"

namespace translating::native_app::mergeddict {

struct DictSegments {
  Encoding src_encoding;
  Encoding trg_encoding;
  // Source-side word lists (types 4-9).
  std::vector<SegmentEntry> src_word_lists;
  // Target-side word, phrase and n-gram lists (types 4-9, 12-15).
  std::vector<SegmentEntry> trg_word_lists;
  // Target-side Transliteration segments.
  std::vector<SegmentEntry> trg_transliterations;
  // Source-side Translates segments.
  std::vector<SegmentEntry> translates;
  // The 32-byte score table of the last target-side Phrases segment.
  const uint8_t* trg_phrases_params = nullptr;
  // eSegC2CLangA body (segment offset 32 on).
  const uint8_t* c2c_data = nullptr;
  uint32_t c2c_size = 0;
};

// False when a collected segment is unusable; `out` is rebuilt from scratch.
bool CollectDictSegments(const std::vector<SegmentEntry>& segments, int direction,
                         DictSegments* out);

// The bounds checks CollectDictSegments applies, by segment role. Word
// lists: a block index inside the segment with its end record, blocks in
// ascending bit offsets, and the character area up to the end record's
// offset inside the segment.
bool CheckWordListSegment(const SegmentEntry& seg);
bool CheckBitListSegment(const SegmentEntry& seg);  // Phrases and Ngrams
bool CheckTranslatesSegment(const SegmentEntry& seg);

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_DICT_SEGMENTS_H_
