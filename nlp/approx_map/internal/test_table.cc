/*
 * Loads an exact table: the shared header, then num_keys_ pairs of 8-byte key and code, padded as
 * one block of 16 bytes per key.
 */
#include "nlp/approx_map/internal/test_table.h"

#include "base/logging.h"

namespace nlp {

bool TestTable::Load(approx_map::InputReader* reader, int padding_factor) {
  CHECK(reader != nullptr);
  // Cleared so that a reload holds only this file's pairs.
  codes_.clear();
  if (!LoadHeader(reader, padding_factor)) {
    LOG(WARNING) << "Failed to load header.";
    return false;
  }
  for (uint64_t i = 0; i < num_keys_; ++i) {
    uint64_t key, code;
    if (!reader->Read(&key, sizeof(key))) {
      LOG(WARNING) << "Failed to read key.";
      return false;
    }
    if (!reader->Read(&code, sizeof(code))) {
      LOG(WARNING) << "Failed to read code.";
      return false;
    }
    // A repeated key keeps the last code read.
    codes_[key] = code;
  }
  return approx_map::SkipPadding(reader, padding_factor, 16 * num_keys_);
}

}  // namespace nlp
