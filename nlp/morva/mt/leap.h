// ChooseJumpWidth: how many positions a hypothesis of this sentence may
// jump. The configured max_jump_width J, unless the number of phrase pairs
// that could follow each other within J positions (as `allows` permits, see
// Rift::Allows) exceeds phrase_bigram_budget B (unsigned; -1 is no limit):
// then the largest width whose count stays within B (at least 0). A cheap
// estimate (per node, out-degree times the in-degrees of the J nodes up to
// it, in 64-bit) skips the exact count whenever B >= 2 * estimate.
#ifndef NLP_MORVA_MT_LEAP_H_
#define NLP_MORVA_MT_LEAP_H_

#include <cstdint>
#include <functional>

#include "nlp/morva/mt/chart.h"
#include "nlp/morva/mt/decoder_spec.pb.h"

namespace morva_mt {

int32_t ChooseJumpWidth(const Chart& chart, const DecoderSpec::Config& config,
                        const std::function<bool(int, int)>& allows);

}  // namespace morva_mt

#endif  // NLP_MORVA_MT_LEAP_H_
