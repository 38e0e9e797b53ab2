/*
 * Writes a string-keyed approximate map into a SegmentWriter: the magic word, serialized
 * ApproxParams carrying the fingerprint bit count, an explicit value table of the sorted distinct
 * values, one table set that maps each key's seeded hash to its value's position, and the seed.
 * Each block is followed by the padding the reader expects, and stats come back from
 * WriteTableSet.
 */
#include "nlp/approx_map/testing/approx_map_writer.h"

#include <algorithm>
#include <set>
#include <vector>

#include "base/logging.h"
#include "nlp/approx_map/public/approx_params.pb.h"
#include "util/hash/string_hash.h"

namespace nlp::fixtures {

bool WriteApproxMap(const std::map<std::string, long long>& entries, uint64_t seed,
                    const TableOptions& tables, SegmentWriter* out, TableStats* stats) {
  if (entries.empty()) {
    LOG(ERROR) << "No entries to store.";
    return false;
  }
  out->Bytes("APPROX00");
  out->Pad(8);
  nlp::ApproxParams params;
  params.set_error_rate_2(tables.fingerprint_bits);
  const std::string serialized = params.SerializeAsString();
  out->U32(static_cast<uint32_t>(serialized.size()));
  out->Bytes(serialized);
  out->Pad(4 + serialized.size());
  std::set<long long> distinct;
  for (const auto& entry : entries) distinct.insert(entry.second);
  const std::vector<long long> values(distinct.begin(), distinct.end());
  // Type word 1 marks an explicit table; values are stored as 64-bit two's complement, so the
  // block is 12 + 8n bytes, e.g. 36 for three values.
  out->I32(1);
  out->U64(values.size());
  for (long long value : values) out->U64(static_cast<uint64_t>(value));
  out->Pad(12 + 8 * values.size());
  KeyCodes keys;
  for (const auto& [key, value] : entries) {
    // The code is the value's index in the sorted distinct list: with values {-5, 3, 9}, value 9
    // gets code 2.
    keys.emplace_back(Hash64StringWithSeed(key, seed),
                      std::lower_bound(values.begin(), values.end(), value) -
                          values.begin());
  }
  // max_code is the last index; entries is non-empty here, so values.size() - 1 cannot wrap.
  if (!WriteTableSet(keys, values.size() - 1, tables, out, stats)) return false;
  out->U64(seed);
  out->Pad(8);
  return true;
}

}  // namespace nlp::fixtures
