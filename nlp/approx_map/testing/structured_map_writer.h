// Writes a structured approximate map container ("APPROX00", StructuredParams,
// per-length value tables and table sets, seed) from n-grams of 32-bit ids
// with unsigned 64-bit values. Every length k gets an explicit value table of
// its distinct values and a table set keyed by the n-gram hash of the first
// (forward) or last (reverse) k ids. The caller supplies the key closure an
// affix map needs.
#ifndef NLP_APPROX_MAP_TESTING_STRUCTURED_MAP_WRITER_H_
#define NLP_APPROX_MAP_TESTING_STRUCTURED_MAP_WRITER_H_

#include <cstdint>
#include <map>
#include <vector>

#include "nlp/approx_map/testing/segment_writer.h"
#include "nlp/approx_map/testing/table_builder.h"

namespace nlp::fixtures {

struct StructuredMapOptions {
  int direction = 1;        // 0 forward (prefixes), 1 reverse (suffixes)
  int constraint_type = 1;  // 0 none, 1 affix, 2 bounded
  uint64_t seed = 0x1234;   // n-gram hash seed
  TableOptions tables;
};

// Per length (index k - 1): the table statistics of that length.
struct StructuredMapStats {
  std::vector<TableStats> per_length;
  uint64_t total_bytes = 0;
};

using NgramValues = std::map<std::vector<uint32_t>, uint64_t>;

bool WriteStructuredMap(const NgramValues& ngrams, int max_key_len,
                        const StructuredMapOptions& options, SegmentWriter* out,
                        StructuredMapStats* stats);

}  // namespace nlp::fixtures

#endif  // NLP_APPROX_MAP_TESTING_STRUCTURED_MAP_WRITER_H_
