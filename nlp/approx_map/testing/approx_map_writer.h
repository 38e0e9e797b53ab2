// Writes a string-keyed approximate map container ("APPROX00",
// ApproxParams, an explicit value table of signed values, one table set
// keyed by Hash64StringWithSeed(key, seed), the seed).
#ifndef NLP_APPROX_MAP_TESTING_APPROX_MAP_WRITER_H_
#define NLP_APPROX_MAP_TESTING_APPROX_MAP_WRITER_H_

#include <cstdint>
#include <map>
#include <string>

#include "nlp/approx_map/testing/segment_writer.h"
#include "nlp/approx_map/testing/table_builder.h"

namespace nlp::fixtures {

bool WriteApproxMap(const std::map<std::string, long long>& entries, uint64_t seed,
                    const TableOptions& tables, SegmentWriter* out, TableStats* stats);

}  // namespace nlp::fixtures

#endif  // NLP_APPROX_MAP_TESTING_APPROX_MAP_WRITER_H_
