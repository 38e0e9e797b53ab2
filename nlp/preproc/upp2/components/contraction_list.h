// The compiled-in contraction list: "\n"-separated lines, '#' comments,
// rows "language<TAB>contraction<TAB>split form" (74 English rows).
#ifndef NLP_PREPROC_UPP2_COMPONENTS_CONTRACTION_LIST_H_
#define NLP_PREPROC_UPP2_COMPONENTS_CONTRACTION_LIST_H_

#include "absl/strings/string_view.h"

namespace nlp {
namespace universal_preprocessor {

absl::string_view BuiltInContractionList();

}  // namespace universal_preprocessor
}  // namespace nlp

#endif  // NLP_PREPROC_UPP2_COMPONENTS_CONTRACTION_LIST_H_
