// OffsetMap: how an edited text lines up with the text it was made from, in
// bytes, as ICU's edit list (icu::Edits): Copy(n) unchanged bytes,
// Insert(n) output bytes standing for no input, Delete(n) input bytes with no
// output, Replace(m, k) a general change. Writers append in source order;
// ComposeOffsetMap chains two maps. Copying a map copies its edits.
#ifndef I18N_ICU_OFFSETMAP_H_
#define I18N_ICU_OFFSETMAP_H_

#include <cstdint>

#include "unicode/edits.h"

class OffsetMap {
 public:
  OffsetMap();
  OffsetMap(const OffsetMap& other);
  OffsetMap& operator=(const OffsetMap& other);
  ~OffsetMap() = default;

  // Empties the edit list.
  void Clear();
  void Copy(int32_t n);
  void Insert(int32_t n) { Replace(0, n); }
  void Delete(int32_t n) { Replace(n, 0); }
  void Replace(int32_t old_length, int32_t new_length);

  // base maps a source text to an intermediate one, diff the intermediate
  // text to the final one; result (cleared first) receives the map from the
  // source to the final text. False when the maps do not line up or ICU
  // reports any other failure.
  static bool ComposeOffsetMap(const OffsetMap* diff, const OffsetMap* base,
                               OffsetMap* result);

  const icu::Edits& edits() const { return edits_; }

 private:
  icu::Edits edits_;
  // Cached lookup position; valid only while iterator_valid_ is true. Every
  // change of the edits invalidates it.
  icu::Edits::Iterator iterator_;
  bool iterator_valid_ = false;
};

// Clears *map and returns it; null for a null map.
OffsetMap* OffsetMapClearIfPresent(OffsetMap* map);

#endif  // I18N_ICU_OFFSETMAP_H_
