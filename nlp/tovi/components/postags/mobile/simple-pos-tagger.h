// A small part-of-speech tagger read from a registered model (model-api.h):
// the input "tag-map" (a term-frequency map whose terms are the tags, in
// output order) and the input "pos-network" (a serialized
// EmbeddingNetworkProto). Loading failures are logged (one ERROR) and leave
// a tagger whose Tag always returns false.
#ifndef NLP_TOVI_COMPONENTS_POSTAGS_MOBILE_SIMPLE_POS_TAGGER_H_
#define NLP_TOVI_COMPONENTS_POSTAGS_MOBILE_SIMPLE_POS_TAGGER_H_

#include <memory>
#include <string>
#include <vector>

#include "nlp/tovi/components/common/mobile/embedding-network-params-from-proto.h"
#include "nlp/tovi/components/common/mobile/fel/task-context.h"
#include "nlp/tovi/components/common/mobile/sentence.pb.h"
#include "nlp/tovi/components/postags/mobile/pos-tagger-impl.h"

namespace nlp_tovi {
namespace mobile {

class SimplePosTagger {
 public:
  // `context` (may be null) must outlive the tagger.
  explicit SimplePosTagger(TaskContext* context);
  SimplePosTagger(const SimplePosTagger&) = delete;
  SimplePosTagger& operator=(const SimplePosTagger&) = delete;

  // Sets every token's tag; false without a usable classifier.
  bool Tag(Sentence* sentence) const;

 private:
  void Load(TaskContext* context);

  std::unique_ptr<EmbeddingNetworkParamsFromProto> params_;
  std::vector<std::string> tags_;
  std::unique_ptr<PosTaggerClassifier> classifier_;
};

}  // namespace mobile
}  // namespace nlp_tovi

#endif  // NLP_TOVI_COMPONENTS_POSTAGS_MOBILE_SIMPLE_POS_TAGGER_H_
