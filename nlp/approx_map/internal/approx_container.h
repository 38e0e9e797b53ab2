// Container header of stand-alone approximate maps: the file code "APPROX00"
// (padded to the padding factor) and a length-prefixed serialized parameters
// message, plus the validity rules of the two parameters messages.
#ifndef NLP_APPROX_MAP_INTERNAL_APPROX_CONTAINER_H_
#define NLP_APPROX_MAP_INTERNAL_APPROX_CONTAINER_H_

#include "google/protobuf/message_lite.h"
#include "nlp/approx_map/internal/mem_reader.h"
#include "nlp/approx_map/public/approx_params.pb.h"

namespace nlp {
namespace approx_map {

// Reads the file code and its padding; true only for "APPROX00".
bool ReadFileCode(InputReader* reader, int padding_factor);

// Reads one parameters block (4-byte length, message, padding) into `params`.
bool ReadParams(InputReader* reader, int padding_factor,
                google::protobuf::MessageLite* params);

bool IsValid(const ApproxParams& params);
bool IsValid(const StructuredParams& params);

}  // namespace approx_map
}  // namespace nlp

#endif  // NLP_APPROX_MAP_INTERNAL_APPROX_CONTAINER_H_
