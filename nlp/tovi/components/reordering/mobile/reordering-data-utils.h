// Writing a predicted order into a sentence's ReorderingForSentence
// extension: field 3 gets the reordered text (words joined with single
// blanks) as its only element, field 4 the order (entry j = source token at
// output position j), field 1 its inverse (entry i = output position of
// token i). Earlier contents of those fields are replaced.
#ifndef NLP_TOVI_COMPONENTS_REORDERING_MOBILE_REORDERING_DATA_UTILS_H_
#define NLP_TOVI_COMPONENTS_REORDERING_MOBILE_REORDERING_DATA_UTILS_H_

#include <vector>

#include "nlp/tovi/components/common/mobile/sentence.pb.h"

namespace nlp_tovi {
namespace mobile {

// Fatal unless the order has one entry per token and names every token once.
void WritePredictedOrder(const std::vector<int>& predicted_order, Sentence* sentence);

}  // namespace mobile
}  // namespace nlp_tovi

#endif  // NLP_TOVI_COMPONENTS_REORDERING_MOBILE_REORDERING_DATA_UTILS_H_
