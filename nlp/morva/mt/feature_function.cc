/*
 * Computes PHRASE's single value per step: the new edge's target-phrase dense feature at
 * value_offset_, after checking that the index lies inside the vector.
 */
#include "nlp/morva/mt/feature_function.h"

#include "base/logging.h"

namespace morva_mt {

FFValues PhraseFeatureFunction::Score(const uint64_t* prev_state, const FFContext& context,
                                      int mode, uint64_t* new_state) {
  const std::vector<double>& dense = context.edge->trg->features.dense();
  CHECK_GE(value_offset_, 0);
  CHECK_LT(static_cast<size_t>(value_offset_), dense.size());
  return FFValues{static_cast<float>(dense[value_offset_])};
}

}  // namespace morva_mt
