// Moved to nlp/prodlm/testing/lm_builder.h (namespace nlp::fixtures);
// this header stays for existing includes.
#ifndef TOOLS_LM_BUILDER_LM_BUILDER_H_
#define TOOLS_LM_BUILDER_LM_BUILDER_H_

#include "nlp/prodlm/testing/lm_builder.h"  // IWYU pragma: export

namespace lm_builder = ::nlp::fixtures;

#endif  // TOOLS_LM_BUILDER_LM_BUILDER_H_
