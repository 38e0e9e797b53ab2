// WordReordering: base of the components that put a segment's source words
// into target order (registrar group "WordReordering"). Created by
// nlp::WordReorderingFactory, which sets spec_ and calls Init with the
// spec's option text.
#ifndef NLP_PREPROC_WORD_REORDERING_WORD_REORDERING_H_
#define NLP_PREPROC_WORD_REORDERING_WORD_REORDERING_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "nlp/common/public/nlp_component_groups.h"
#include "nlp/components/component_spec.h"
#include "nlp/preproc/internal/preproc_segment.h"

namespace nlp {
class WordReorderingFactory;
}  // namespace nlp

class WordReordering : public RegistrableNLPComponent {
 public:
  ~WordReordering() override;

  void Init(const std::string& options) override {}

  // The reordered text; *orders receives at least one order (entry j = index
  // of the source token at output position j) and *values one value per
  // order. The base ends the process.
  virtual std::string Reorder(int32_t nbest, const PreprocSegment& segment,
                              std::vector<std::vector<int32_t>>* orders,
                              std::vector<int64_t>* values);

 protected:
  std::unique_ptr<ComponentSpec> spec_;

 private:
  friend class nlp::WordReorderingFactory;
};

#endif  // NLP_PREPROC_WORD_REORDERING_WORD_REORDERING_H_
