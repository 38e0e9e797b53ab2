// Moved to nlp/approx_map/testing/ngram_key.h (namespace nlp::fixtures);
// this header stays for existing includes.
#ifndef TOOLS_LM_BUILDER_NGRAM_KEY_H_
#define TOOLS_LM_BUILDER_NGRAM_KEY_H_

#include "nlp/approx_map/testing/ngram_key.h"  // IWYU pragma: export

namespace lm_builder = ::nlp::fixtures;

#endif  // TOOLS_LM_BUILDER_NGRAM_KEY_H_
