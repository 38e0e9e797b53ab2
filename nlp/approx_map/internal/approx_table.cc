/*
 * Loads the parts that every approximate table shares from an InputReader, in file order. First
 * comes a 28-byte header of three int32 rates, the key count and max_code, then the packed array,
 * then a count-prefixed list of universal hashes. LoadHeaderArrayAndHashes runs the three loaders
 * in that order and stops at the first failure, so each step reads from where the previous one
 * left the reader. HashesBelow lets subclasses check loaded hash ranges against their array.
 */
#include "nlp/approx_map/internal/approx_table.h"

#include "base/logging.h"

namespace nlp {

bool ApproxTable::LoadHeader(approx_map::InputReader* reader, int padding_factor) {
  CHECK(reader != nullptr);
  if (!reader->Read(&false_positive_rate_, sizeof(false_positive_rate_))) {
    LOG(WARNING) << "Failed to read false_positive_rate.";
    return false;
  }
  if (!reader->Read(&false_negative_rate_, sizeof(false_negative_rate_))) {
    LOG(WARNING) << "Failed to read false_negative_rate.";
    return false;
  }
  if (!reader->Read(&misassignment_rate_, sizeof(misassignment_rate_))) {
    LOG(WARNING) << "Failed to read misassignment_rate.";
    return false;
  }
  if (!reader->Read(&num_keys_, sizeof(num_keys_))) {
    LOG(WARNING) << "Failed to read num_keys.";
    return false;
  }
  if (!reader->Read(&max_code_, sizeof(max_code_))) {
    LOG(WARNING) << "Failed to read max_code.";
    return false;
  }
  // Three 4-byte rates plus two 8-byte fields make 28 bytes. With factor 8, 28 mod 8 = 4, so 4
  // padding bytes follow.
  return approx_map::SkipPadding(reader, padding_factor, 28);
}

bool ApproxTable::LoadArray(approx_map::InputReader* reader, int padding_factor) {
  CHECK(reader != nullptr);
  // A null result is the only failure signal, and the previous array is replaced either way.
  array_ = ReadApproxArray(reader, padding_factor);
  if (array_ == nullptr) {
    LOG(WARNING) << "Failed to load ApproxArray..";
    return false;
  }
  return true;
}

bool ApproxTable::LoadHashes(approx_map::InputReader* reader, int padding_factor) {
  CHECK(reader != nullptr);
  int32_t num_hash_functions = 0;
  if (!reader->Read(&num_hash_functions, sizeof(num_hash_functions))) {
    LOG(WARNING) << "Failed to read num_hash_functions.";
    return false;
  }
  // The 4-byte count is padded on its own, so with factor 8 four bytes are skipped before the
  // first record.
  if (!approx_map::SkipPadding(reader, padding_factor, 4)) return false;
  // Each record takes 24 bytes: a count beyond what is left is malformed.
  if (num_hash_functions < 0 ||
      static_cast<uint64_t>(num_hash_functions) > reader->remaining() / 24) {
    LOG(WARNING) << "Invalid num_hash_functions: " << num_hash_functions;
    return false;
  }
  // assign discards any hashes from an earlier load and sizes the vector so each UniversalHash
  // loads in place.
  hashes_.assign(num_hash_functions, UniversalHash());
  for (int i = 0; i < num_hash_functions; ++i) {
    if (!hashes_[i].Load(reader, padding_factor)) {
      LOG(WARNING) << "Failed to initialzied hashes[" << i << "]";
      return false;
    }
  }
  return true;
}

bool ApproxTable::LoadHeaderArrayAndHashes(approx_map::InputReader* reader,
                                           int padding_factor) {
  if (!LoadHeader(reader, padding_factor)) {
    LOG(WARNING) << "Failed to load header.";
    return false;
  }
  if (!LoadArray(reader, padding_factor)) {
    LOG(WARNING) << "Failed to load ApproxArray.";
    return false;
  }
  if (!LoadHashes(reader, padding_factor)) {
    LOG(WARNING) << "Failed to load hash functions.";
    return false;
  }
  return true;
}

// Fails when fewer than count hashes were loaded. A count of 0 always passes.
bool ApproxTable::HashesBelow(size_t count, uint64_t limit) const {
  if (hashes_.size() < count) return false;
  for (size_t i = 0; i < count; ++i) {
    if (hashes_[i].m() > limit) return false;
  }
  return true;
}

}  // namespace nlp
