// nlp::WordReorderingFactory: creates, initialises and owns the word
// reorderers of group "WordReordering" (type suffix "WordReordering").
// CreateComponent returns the component created earlier from the same spec
// text or short name, or creates it; an unknown type ends the process
// ("Failed to create WordReordering with spec '...'"). Process() is the
// process-wide factory, never destroyed.
#ifndef NLP_PREPROC_WORD_REORDERING_WORD_REORDERING_FACTORY_H_
#define NLP_PREPROC_WORD_REORDERING_WORD_REORDERING_FACTORY_H_

#include <string>

#include "nlp/common/internal/nlp_component_factory.h"
#include "nlp/preproc/word_reordering/word_reordering.h"

namespace nlp {

class WordReorderingFactory : private NLPComponentFactory<WordReordering> {
 public:
  WordReorderingFactory() : NLPComponentFactory<WordReordering>("WordReordering") {}
  ~WordReorderingFactory() override = default;

  static WordReorderingFactory* Process();

  WordReordering* CreateComponent(const std::string& spec);

  // Whether `type` names a registered WordReordering type.
  static bool IsKnownType(const std::string& type);
};

}  // namespace nlp

#endif  // NLP_PREPROC_WORD_REORDERING_WORD_REORDERING_FACTORY_H_
