// lm_builder's model options, read from its command line and checked
// against what the LM writer can build and the readers load, before any
// work: every bad value or combination is a usage error that names the
// option and its valid range.
//
// Ranges: --padding 1 or 8 (the paddings a dictionary reads its language
// model with); --quantizer_bits 1 to 32 (the model's quantizers), at most
// 12 with --table=unary (its writer codes at most 4096 values);
// --id_bits 3 to 32 (the word-id map keeps ids 0 to 4 apart);
// --fingerprint_bits 0 to 63, and with a Bloomier table at most 56 (64 for
// bloomier1) minus --quantizer_bits, the element width its array holds, and
// at least 1 with a unary table; --misassignment_bits 1 to 16, unary tables
// only; --tables_per_set a power of two up to 65536; --seed any unsigned
// 64-bit number.
#ifndef TOOLS_LM_BUILDER_LM_OPTIONS_H_
#define TOOLS_LM_BUILDER_LM_OPTIONS_H_

#include <string>

#include "nlp/prodlm/testing/lm_builder.h"
#include "tools/common/command_line.h"

namespace tools {

constexpr int kMaxTablesPerSet = 1 << 16;

// Fills *options from the model options of `flags` (defaults for those not
// given); false with the usage message otherwise.
bool LmOptionsFromFlags(const OptionValues& flags, nlp::fixtures::LmBuildOptions* options,
                        std::string* error);

}  // namespace tools

#endif  // TOOLS_LM_BUILDER_LM_OPTIONS_H_
