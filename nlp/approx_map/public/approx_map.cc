/*
 * Loads a string-keyed approximate map from a memory block and answers lookups. CreateFromMemory
 * checks the file code, reads and validates ApproxParams, then LoadBody reads the value table, the
 * table set with its selector mask, and the seed, in that order. Find hashes the string with the
 * seed, picks a table from the low hash bits and decodes that table's code into a value.
 */
#include "nlp/approx_map/public/approx_map.h"

#include "base/logging.h"
#include "nlp/approx_map/internal/approx_container.h"
#include "nlp/approx_map/internal/mem_reader.h"
#include "util/hash/string_hash.h"

namespace nlp {

std::unique_ptr<ApproxMap> ApproxMap::CreateFromMemory(const char* input, uint64_t size,
                                                       uint64_t* bytes_loaded,
                                                       int padding_factor) {
  CHECK_GT(padding_factor, 0);
  CHECK(input != nullptr);
  CHECK(bytes_loaded != nullptr);
  approx_map::MemReader reader(input, size);
  std::unique_ptr<ApproxMap> map;
  if (!approx_map::ReadFileCode(&reader, padding_factor)) {
    LOG(WARNING) << "File not recognized as ApproxContainer.";
  } else {
    ApproxParams params;
    if (!approx_map::ReadParams(&reader, padding_factor, &params)) {
      LOG(WARNING) << "Failed to load ApproxParams.";
    } else if (!approx_map::IsValid(params)) {
      LOG(WARNING) << "Invalid ApproxParams.";
    } else {
      map.reset(new ApproxMap(params));
      if (!map->LoadBody(&reader, padding_factor)) {
        LOG(WARNING) << "Could not load ApproxMap data.";
        map.reset();
      }
    }
  }
  *bytes_loaded = reader.consumed();
  return map;
}

bool ApproxMap::LoadBody(approx_map::InputReader* reader, int padding_factor) {
  CHECK(reader != nullptr);
  value_table_ = LoadValueTable<long long>(reader, padding_factor);
  if (value_table_ == nullptr) {
    LOG(WARNING) << "ValueTable not initialized.";
    return false;
  }
  // An empty set means failure. mask_ receives the selector that Find applies to the key hash's
  // low 32 bits.
  tables_ = LoadTableSet(reader, padding_factor, &mask_);
  if (tables_.empty()) {
    LOG(WARNING) << "Failed to load set of ApproxTables.";
    return false;
  }
  if (!reader->Read(&seed_, sizeof(seed_))) {
    LOG(WARNING) << "Could not load seed.";
    return false;
  }
  return approx_map::SkipPadding(reader, padding_factor, 8);
}

bool ApproxMap::Find(absl::string_view key, long long* value) const {
  const uint64_t hashed = Hash64StringWithSeed(key.data(), key.size(), seed_);
  uint64_t code = ~uint64_t{0};
  // The table index is mask_ ANDed with the low hash bits. For example, mask 3 with low bits
  // ...0110 picks table 2.
  if (!tables_[mask_ & static_cast<uint32_t>(hashed)]->Lookup(hashed, &code)) {
    return false;
  }
  // A hit whose code the value table cannot decode is still a miss.
  return value_table_->Decode(code, value);
}

}  // namespace nlp
