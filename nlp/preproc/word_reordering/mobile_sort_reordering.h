// nlp::MobileSortReordering ("MobileSortReordering" in group
// "WordReordering"): a WordReordering over the sort reordering model that
// lies in memory. Options: "model_data_address" (pointer text),
// "model_data_size" (decimal byte count) and "model_file" (must be empty).
// Init ends the process on options it does not accept; ParseModelOptions
// reports them instead. A model that does not load answers with the
// identity order.
#ifndef NLP_PREPROC_WORD_REORDERING_MOBILE_SORT_REORDERING_H_
#define NLP_PREPROC_WORD_REORDERING_MOBILE_SORT_REORDERING_H_

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "nlp/preproc/word_reordering/word_reordering.h"
#include "nlp/tovi/components/reordering/sort/mobile/sort-reordering.h"

namespace nlp {

class MobileSortReordering : public WordReordering {
 public:
  MobileSortReordering();
  ~MobileSortReordering() override;

  void Init(const std::string& options) override;
  std::string Reorder(int32_t nbest, const PreprocSegment& segment,
                      std::vector<std::vector<int32_t>>* orders,
                      std::vector<int64_t>* values) override;

  // The model's option list of an option text: ("model_data_address", v)
  // and then ("model_data_size", v) for the non-empty values. False with
  // the reason when the text is malformed, holds an unknown key or a
  // non-empty "model_file", or (with `check_values`) when the address or
  // size does not parse or is not positive.
  static bool ParseModelOptions(const std::string& options, bool check_values,
                                std::vector<std::pair<std::string, std::string>>* model_options,
                                std::string* error);

 private:
  std::unique_ptr<nlp_tovi::mobile::SortReordering> model_;
};

}  // namespace nlp

#endif  // NLP_PREPROC_WORD_REORDERING_MOBILE_SORT_REORDERING_H_
