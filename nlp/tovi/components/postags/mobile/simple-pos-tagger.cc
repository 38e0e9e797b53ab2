/*
 * Load reads the "tag-map" input into tags_, then parses "pos-network" into network parameters,
 * and finally builds the classifier over both. Each failed step logs one ERROR and returns early,
 * which leaves classifier_ null so that Tag returns false.
 */
#include "nlp/tovi/components/postags/mobile/simple-pos-tagger.h"

#include <cstdint>

#include "base/logging.h"
#include "nlp/tovi/components/common/mobile/model-api.h"
#include "nlp/tovi/util/term-frequency-map-parser.h"

namespace nlp_tovi {
namespace mobile {

SimplePosTagger::SimplePosTagger(TaskContext* context) { Load(context); }

void SimplePosTagger::Load(TaskContext* context) {
  if (context == nullptr) {
    LOG(ERROR) << "null context";
    return;
  }
  const DataView tag_map = GetInputData(*context, "tag-map");
  if (tag_map.data() == nullptr) {
    LOG(ERROR) << "Unable to find tag-map TaskInput bytes";
    return;
  }
  if (!ReadTerms(tag_map.view(), &tags_)) {
    LOG(ERROR) << "Unable to parse term frequency map";
    return;
  }
  const DataView network = GetInputData(*context, "pos-network");
  if (network.data() == nullptr) {
    LOG(ERROR) << "Unable to find pos-network TaskInput bytes";
    return;
  }
  auto proto = std::make_unique<EmbeddingNetworkProto>();
  // ParseFromArray takes an int size, so larger inputs are rejected before the narrowing cast.
  if (network.size() > static_cast<size_t>(INT32_MAX) ||
      !proto->ParseFromArray(network.data(), static_cast<int>(network.size()))) {
    LOG(ERROR) << "Unable to parse EmbeddingNetworkProto for pos-network";
    return;
  }
  auto params = std::make_unique<EmbeddingNetworkParamsFromProto>(std::move(proto));
  if (!params->is_valid()) {
    LOG(ERROR) << "Unable to create EmbeddingNetworkParamsFromProto " << "for simple pos tagger";
    return;
  }
  // Stored only once valid. The classifier borrows both params_ and tags_, which are members and
  // so live as long as it does.
  params_ = std::move(params);
  // The classifier may still be invalid, for example with bad feature parameters; its own Tag then
  // returns false.
  classifier_ = std::make_unique<PosTaggerClassifier>(context, params_.get(), &tags_);
}

bool SimplePosTagger::Tag(Sentence* sentence) const {
  if (classifier_ == nullptr) return false;
  return classifier_->Tag(sentence);
}

}  // namespace mobile
}  // namespace nlp_tovi
