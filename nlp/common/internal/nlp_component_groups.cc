// Group definitions of the base types declared in
// nlp/common/public/nlp_component_groups.h.
#include "nlp/common/public/nlp_component_groups.h"

DEFINE_NLP_COMPONENT_REGISTRAR_GROUP(nlp::universal_preprocessor::UniversalPreprocComponent,
                                     "nlp::universal_preprocessor::UniversalPreprocComponent");
DEFINE_NLP_COMPONENT_REGISTRAR_GROUP(WordReordering, "WordReordering");
