/*
 * Fills a TaskContext from the TaskSpec that a parameter source carries. It copies each spec
 * parameter's name and value with SetParameter, and fails when there is no spec.
 */
#include "base/logging.h"
#include "nlp/tovi/components/common/mobile/embedding-network-params.h"

namespace nlp_tovi {

bool EmbeddingNetworkParamsWithSpec::UpdateTaskContext(mobile::TaskContext* context) const {
  const mobile::TaskSpec* spec = GetTaskSpec();
  if (spec == nullptr) {
    LOG(ERROR) << "Unable to get TaskSpec";
    return false;
  }
  for (const mobile::TaskSpec::Parameter& parameter : spec->parameter()) {
    context->SetParameter(parameter.name(), parameter.value());
  }
  return true;
}

}  // namespace nlp_tovi
