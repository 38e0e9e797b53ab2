/*
 * Implements OffsetMap over an icu::Edits list. Clear, Copy, Replace and assignment all drop the
 * cached iterator, so no lookup can use a stale position.
 */
#include "i18n/icu/offsetmap.h"

#include "i18n/icu/errorcode.h"

OffsetMap::OffsetMap() = default;

// The copy does not take the other map's cached iterator; iterator_valid_ starts false through its
// initialiser.
OffsetMap::OffsetMap(const OffsetMap& other) : edits_(other.edits_) {}

OffsetMap& OffsetMap::operator=(const OffsetMap& other) {
  if (this != &other) {
    edits_ = other.edits_;
    iterator_valid_ = false;
  }
  return *this;
}

void OffsetMap::Clear() {
  edits_.reset();
  iterator_valid_ = false;
}

void OffsetMap::Copy(int32_t n) {
  edits_.addUnchanged(n);
  iterator_valid_ = false;
}

void OffsetMap::Replace(int32_t old_length, int32_t new_length) {
  edits_.addReplace(old_length, new_length);
  iterator_valid_ = false;
}

bool OffsetMap::ComposeOffsetMap(const OffsetMap* diff, const OffsetMap* base,
                                 OffsetMap* result) {
  kelpicu::ErrorCode error;
  result->Clear();
  // base comes first as the earlier mapping and diff second; ICU reports U_ILLEGAL_ARGUMENT_ERROR
  // when base's output length differs from diff's input length.
  result->edits_.mergeAndAppend(base->edits_, diff->edits_, error);
  if (error.get() == U_ILLEGAL_ARGUMENT_ERROR) {
    // Resetting keeps this expected mismatch out of the log, which the Compose test checks.
    error.reset();
    return false;
  }
  // Any other failure is logged by the error code as it goes out of scope.
  return error.isSuccess();
}

OffsetMap* OffsetMapClearIfPresent(OffsetMap* map) {
  if (map != nullptr) map->Clear();
  return map;
}
