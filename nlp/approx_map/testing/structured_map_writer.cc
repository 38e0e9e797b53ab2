/*
 * Writes a structured approximate map from n-grams of ids with unsigned values. Input is first
 * grouped by length and checked, then the magic word, StructuredParams with one ApproxParams per
 * length and the set count are written. Each non-empty length follows as its index, an explicit
 * value table of its distinct values and a table set keyed by SequenceKey of its ids, with a seed
 * derived from the length. The n-gram seed ends the container, and stats hold per-length table
 * figures plus the bytes written.
 */
#include "nlp/approx_map/testing/structured_map_writer.h"

#include <set>

#include "base/logging.h"
#include "nlp/approx_map/public/approx_params.pb.h"
#include "nlp/approx_map/testing/ngram_key.h"

namespace nlp::fixtures {

bool WriteStructuredMap(const NgramValues& ngrams, int max_key_len,
                        const StructuredMapOptions& options, SegmentWriter* out,
                        StructuredMapStats* stats) {
  // Lengths 1 to 32 are accepted.
  if (max_key_len < 1 || max_key_len > 32) {
    LOG(ERROR) << "Key length must be 1 to 32, not " << max_key_len;
    return false;
  }
  // Slot k - 1 holds the n-grams of length k; the input map's keys are unique, so no n-gram
  // appears twice.
  std::vector<std::map<std::vector<uint32_t>, uint64_t>> by_length(max_key_len);
  for (const auto& [ids, value] : ngrams) {
    // Input is checked before anything is written, so a rejected n-gram leaves out unchanged.
    if (ids.empty() || static_cast<int>(ids.size()) > max_key_len) {
      LOG(ERROR) << "N-gram of length " << ids.size() << " out of range.";
      return false;
    }
    by_length[ids.size() - 1][ids] = value;
  }
  const size_t start = out->size();
  out->Bytes("APPROX00");
  out->Pad(8);
  nlp::StructuredParams params;
  params.set_max_key_len(max_key_len);
  params.set_direction(options.direction);
  params.set_constraint_type(options.constraint_type);
  for (int k = 0; k < max_key_len; ++k) {
    params.add_approx_params()->set_error_rate_2(options.tables.fingerprint_bits);
  }
  const std::string serialized = params.SerializeAsString();
  out->U32(static_cast<uint32_t>(serialized.size()));
  out->Bytes(serialized);
  out->Pad(4 + serialized.size());

  int num_sets = 0;
  for (const auto& length : by_length) num_sets += length.empty() ? 0 : 1;
  // When no length has n-grams this returns false after the header has already been appended.
  if (num_sets == 0) {
    LOG(ERROR) << "No n-grams to store.";
    return false;
  }
  // The set count is written twice as two 32-bit words and padded as one 8-byte block.
  out->I32(num_sets);
  out->I32(num_sets);
  out->Pad(8);
  stats->per_length.assign(max_key_len, TableStats());
  for (int k = 1; k <= max_key_len; ++k) {
    const auto& entries = by_length[k - 1];
    if (entries.empty()) continue;
    // Empty lengths are skipped, so indices can jump: lengths 1 and 3 write 0 and 2.
    out->I32(k - 1);
    out->Pad(4);
    std::set<uint64_t> distinct;
    for (const auto& entry : entries) distinct.insert(entry.second);
    const std::vector<uint64_t> values(distinct.begin(), distinct.end());
    out->I32(1);
    out->U64(values.size());
    for (uint64_t value : values) out->U64(value);
    out->Pad(12 + 8 * values.size());
    KeyCodes keys;
    keys.reserve(entries.size());
    for (const auto& [ids, value] : entries) {
      std::vector<uint32_t> ordered(ids);
      // With direction 1 the ids are hashed back to front: {7, 8, 9} is hashed as {9, 8, 7}.
      if (options.direction == 1) ordered.assign(ids.rbegin(), ids.rend());
      const uint64_t code =
          std::lower_bound(values.begin(), values.end(), value) - values.begin();
      keys.emplace_back(SequenceKey(ordered, options.seed), code);
    }
    TableOptions table_options = options.tables;
    // Each length gets its own table seed: length 2 adds 2000006 to the base.
    table_options.seed = options.tables.seed + 1000003ULL * k;
    if (!WriteTableSet(keys, values.size() - 1, table_options, out,
                       &stats->per_length[k - 1])) {
      return false;
    }
  }
  out->U64(options.seed);
  out->Pad(8);
  // Counted from where this container began, so earlier content in out is excluded.
  stats->total_bytes = out->size() - start;
  return true;
}

}  // namespace nlp::fixtures
