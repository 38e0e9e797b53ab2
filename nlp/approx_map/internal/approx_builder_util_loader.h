// Loaders of single approximate tables (type word, subtype, body) and of
// table sets (count, then indexed tables). A key selects the table at
// mask AND (its low 32 bits), mask being the table count minus one.
#ifndef NLP_APPROX_MAP_INTERNAL_APPROX_BUILDER_UTIL_LOADER_H_
#define NLP_APPROX_MAP_INTERNAL_APPROX_BUILDER_UTIL_LOADER_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "nlp/approx_map/internal/approx_table.h"
#include "nlp/approx_map/internal/mem_reader.h"

namespace nlp {

using ApproxTableSet = std::vector<std::unique_ptr<ApproxTable>>;

// Null after a WARNING when the table does not load.
std::unique_ptr<ApproxTable> LoadTable(approx_map::InputReader* reader,
                                       int padding_factor);

// All tables of the set by index, or an empty set after a WARNING; writes
// the table count minus one to `mask` on success.
ApproxTableSet LoadTableSet(approx_map::InputReader* reader, int padding_factor,
                            uint32_t* mask);

}  // namespace nlp

#endif  // NLP_APPROX_MAP_INTERNAL_APPROX_BUILDER_UTIL_LOADER_H_
