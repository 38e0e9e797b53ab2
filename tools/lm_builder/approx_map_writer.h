// Writes a string-keyed approximate map container ("APPROX00",
// ApproxParams, an explicit value table of signed values, one table set
// keyed by Hash64StringWithSeed(key, seed), the seed).
#ifndef TOOLS_LM_BUILDER_APPROX_MAP_WRITER_H_
#define TOOLS_LM_BUILDER_APPROX_MAP_WRITER_H_

#include <cstdint>
#include <map>
#include <string>

#include "tools/lm_builder/segment_writer.h"
#include "tools/lm_builder/table_builder.h"

namespace lm_builder {

bool WriteApproxMap(const std::map<std::string, long long>& entries, uint64_t seed,
                    const TableOptions& tables, SegmentWriter* out, TableStats* stats);

}  // namespace lm_builder

#endif  // TOOLS_LM_BUILDER_APPROX_MAP_WRITER_H_
