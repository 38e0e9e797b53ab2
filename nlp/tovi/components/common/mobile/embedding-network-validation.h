// Checks that let a model read from a file fail its load instead of reaching
// a fatal check, a division by zero or a read outside its buffers:
//   ValidateEmbeddingNetworkProto   every matrix of the message holds the
//                                   bytes its rows, columns and type claim;
//   ValidateEmbeddingNetworkParams  the parameters form a network the
//                                   EmbeddingNetwork constructor and forward
//                                   pass accept (counts, shapes, types);
//   ValidateNetworkInputs           the feature spaces of an embedding
//                                   feature extractor fit the network: as
//                                   many FEL texts, names, dims and spaces;
//                                   every type base inside its space; every
//                                   type's values inside its embedding rows
//                                   (after ValidateEmbeddingNetworkParams,
//                                   which it runs first).
// Each returns false with the first reason in *error.
#ifndef NLP_TOVI_COMPONENTS_COMMON_MOBILE_EMBEDDING_NETWORK_VALIDATION_H_
#define NLP_TOVI_COMPONENTS_COMMON_MOBILE_EMBEDDING_NETWORK_VALIDATION_H_

#include <string>

#include "nlp/tovi/components/common/mobile/embedding-feature-extractor.h"
#include "nlp/tovi/components/common/mobile/embedding-network-params.h"
#include "nlp/tovi/components/common/mobile/embedding_network.pb.h"

namespace nlp_tovi {
namespace mobile {

// The quantization type of a message matrix: field 9 when set, else UINT8
// when legacy_quantized is set, else NONE (as a raw int: it may be unknown).
int MatrixQuantType(const MatrixParams& matrix);

bool ValidateEmbeddingNetworkProto(const EmbeddingNetworkProto& proto, std::string* error);

bool ValidateEmbeddingNetworkParams(const EmbeddingNetworkParams& params, std::string* error);

// After Setup and Init of `extractor`.
bool ValidateNetworkInputs(const GenericEmbeddingFeatureExtractor& extractor,
                           const EmbeddingNetworkParams& params, std::string* error);

}  // namespace mobile
}  // namespace nlp_tovi

#endif  // NLP_TOVI_COMPONENTS_COMMON_MOBILE_EMBEDDING_NETWORK_VALIDATION_H_
