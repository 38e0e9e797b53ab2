// Phrase, n-gram or translation-table segment bytes in; entries out.
#include <vector>

#include "translating/native_app/dictionary/dict_segments.h"
#include "translating/native_app/dictionary/fuzz/fuzz_input.h"
#include "translating/native_app/dictionary/list_entries.h"
#include "translating/native_app/dictionary/phrase_table.h"
#include "translating/native_app/dictionary/segment_fields.h"

using namespace translating::native_app::mergeddict;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const SegmentEntry seg = fuzz::WholeInput(data, size);
  // The whole input is checked both as a bit list and as a translation table before being read as
  // either.
  CheckBitListSegment(seg);
  CheckTranslatesSegment(seg);
  DictSegments state;
  // TranslatesEntry reads from the state, so the segment is placed in its translates list.
  state.translates = {seg};
  // The reads cover 32 ids starting at the segment's first number.
  const uint32_t first = SegmentFirstNum(seg);
  std::vector<PhraseAlternative> alternatives;
  for (uint32_t id = first; id < first + 32; ++id) {
    ReadPhraseEntry(seg, id, 40, &alternatives);
    NgramRecord record;
    if (ReadNgramRecord(seg, id, &record)) {
      uint32_t entry;
      for (uint32_t next = 0; next < 8; ++next) FindContinuation(record, next, &entry);
      // The all-ones index probes the largest continuation value after the small indices 0 to 7.
      FindContinuation(record, 0xFFFFFFFFu, &entry);
    }
    NgramOwnEntry(seg, id);
    TranslatesEntry(state, id);
  }
  return 0;
}
