// Registrar groups of the component base types that live outside the
// component framework: the universal preprocessor's components (group
// "nlp::universal_preprocessor::UniversalPreprocComponent") and the word
// reorderers (group "WordReordering"). The groups are defined once, in
// nlp/common/internal/nlp_component_groups.cc; the headers of those base
// types include this file instead of defining the groups again.
#ifndef NLP_COMMON_PUBLIC_NLP_COMPONENT_GROUPS_H_
#define NLP_COMMON_PUBLIC_NLP_COMPONENT_GROUPS_H_

#include "nlp/common/public/nlp_component_registrar.h"

namespace nlp {
namespace universal_preprocessor {
class UniversalPreprocComponent;
}  // namespace universal_preprocessor
}  // namespace nlp

class WordReordering;

DECLARE_NLP_COMPONENT_REGISTRAR_GROUP(nlp::universal_preprocessor::UniversalPreprocComponent);
DECLARE_NLP_COMPONENT_REGISTRAR_GROUP(WordReordering);

#endif  // NLP_COMMON_PUBLIC_NLP_COMPONENT_GROUPS_H_
