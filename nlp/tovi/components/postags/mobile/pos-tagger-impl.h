// The per-token classifier of the part-of-speech tagger: sentence features
// (task parameters with the prefix "tolvan_simple_pos"), an embedding
// network over them, and the tag list (tag k = network output k). Tag
// writes the best-scoring tag (the first of equal scores) into every token.
// A classifier whose extractor, parameters or network do not fit together
// is invalid (one ERROR) and tags nothing. Read-only after construction.
#ifndef NLP_TOVI_COMPONENTS_POSTAGS_MOBILE_POS_TAGGER_IMPL_H_
#define NLP_TOVI_COMPONENTS_POSTAGS_MOBILE_POS_TAGGER_IMPL_H_

#include <memory>
#include <string>
#include <vector>

#include "nlp/tovi/components/common/mobile/embedding-feature-extractor.h"
#include "nlp/tovi/components/common/mobile/embedding-network-params.h"
#include "nlp/tovi/components/common/mobile/embedding-network.h"
#include "nlp/tovi/components/common/mobile/sentence.pb.h"

namespace nlp_tovi {
namespace mobile {

class PosTaggerClassifier {
 public:
  // `params` and `tags` are borrowed and must outlive the classifier.
  PosTaggerClassifier(TaskContext* context, const EmbeddingNetworkParams* params,
                      const std::vector<std::string>* tags);

  bool is_valid() const { return valid_; }

  // False for a null sentence, an invalid classifier, or a best output
  // outside the tag list (ERROR; earlier tokens keep their tags).
  bool Tag(Sentence* sentence) const;

 private:
  bool Build(TaskContext* context, const EmbeddingNetworkParams* params);

  bool valid_ = false;
  EmbeddingFeatureExtraction feature_extraction_;
  std::unique_ptr<EmbeddingNetwork> network_;
  const std::vector<std::string>* tags_;
};

}  // namespace mobile
}  // namespace nlp_tovi

#endif  // NLP_TOVI_COMPONENTS_POSTAGS_MOBILE_POS_TAGGER_IMPL_H_
