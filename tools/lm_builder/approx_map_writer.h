// Moved to nlp/approx_map/testing/approx_map_writer.h (namespace nlp::fixtures);
// this header stays for existing includes.
#ifndef TOOLS_LM_BUILDER_APPROX_MAP_WRITER_H_
#define TOOLS_LM_BUILDER_APPROX_MAP_WRITER_H_

#include "nlp/approx_map/testing/approx_map_writer.h"  // IWYU pragma: export

namespace lm_builder = ::nlp::fixtures;

#endif  // TOOLS_LM_BUILDER_APPROX_MAP_WRITER_H_
