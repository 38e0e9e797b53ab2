/*
 * Reads and checks the leading parts of an approximate map file: an 8-byte file code, then a
 * length-prefixed serialized parameter proto, each followed by padding. Also checks parameter
 * values against their allowed ranges.
 */
#include "nlp/approx_map/internal/approx_container.h"

#include <cstring>
#include <string>

#include "base/logging.h"

namespace nlp {
namespace approx_map {

bool ReadFileCode(InputReader* reader, int padding_factor) {
  CHECK(reader != nullptr);
  uint8_t code[8];
  if (!reader->Read(code, sizeof(code))) {
    LOG(ERROR) << "Can't read file code.";
    return false;
  }
  // Padding is skipped before the comparison, so the reader moves past the code even when it does
  // not match; a mismatch returns false without a log.
  if (!SkipPadding(reader, padding_factor, sizeof(code))) return false;
  return memcmp(code, "APPROX00", 8) == 0;
}

bool ReadParams(InputReader* reader, int padding_factor,
                google::protobuf::MessageLite* params) {
  CHECK(reader != nullptr);
  uint32_t length = 0;
  if (!reader->Read(&length, sizeof(length))) {
    LOG(WARNING) << "Unable to read string size";
    return false;
  }
  std::string serialized;
  if (!reader->ReadToString(&serialized, length)) {
    LOG(WARNING) << "Unable to read the parameter string";
    return false;
  }
  // Widening to 64 bits keeps the byte count from wrapping; a length of 10 passes 14.
  if (!SkipPadding(reader, padding_factor, sizeof(length) + uint64_t{length})) {
    return false;
  }
  if (!params->ParseFromString(serialized)) {
    LOG(WARNING) << "Unable to parse proto from string";
    return false;
  }
  return true;
}

bool IsValid(const ApproxParams& params) {
  // Zero error rates are accepted; only negative ones fail.
  if (params.error_rate_2() < 0 || params.error_rate_3() < 0 ||
      params.error_rate_4() < 0) {
    LOG(WARNING) << "Invalid error rate (must be non-negative).";
    return false;
  }
  if (params.max_approximation_factor() < 1.0) {
    LOG(WARNING) << "Invalid maximum approximation factor (must be >= 1.0).";
    return false;
  }
  return true;
}

bool IsValid(const StructuredParams& params) {
  // Checking continues after a failure so that each problem gets its own warning.
  bool valid = true;
  if (params.max_key_len() < 1 || params.max_key_len() > 32) {
    LOG(WARNING) << "Invalid max key length: " << params.max_key_len();
    valid = false;
  }
  // Entry i holds the parameters for keys of length i + 1, so there can be no more entries than
  // the maximum key length.
  if (params.approx_params_size() == 0 ||
      params.approx_params_size() > params.max_key_len()) {
    LOG(WARNING) << "Invalid number of ApproxParams specified.";
    valid = false;
  }
  for (int i = 0; i < params.approx_params_size(); ++i) {
    if (!IsValid(params.approx_params(i))) {
      LOG(WARNING) << "Invalid ApproxParams for length: " << i + 1;
      valid = false;
    }
  }
  return valid;
}

}  // namespace approx_map
}  // namespace nlp
