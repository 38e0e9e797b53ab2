/*
 * Turns bad shapes, types and byte counts of a network into a false return with a reason, so that
 * EmbeddingNetwork's fatal checks never meet them. The message is checked matrix by matrix with
 * CheckMatrixBytes. The parameters are checked as a chain of layers with CheckShape and
 * CheckLayer. Each failure goes through Fail, which stores the first reason and stops the walk.
 * ValidateNetworkInputs runs the parameter checks before it matches an extractor's spaces against
 * them.
 */
#include "nlp/tovi/components/common/mobile/embedding-network-validation.h"

#include <cstdint>
#include <limits>

#include "absl/strings/str_cat.h"
#include "nlp/tovi/components/common/mobile/fel/task-spec-utils.h"

namespace nlp_tovi {
namespace mobile {
namespace {

// Element counts and the concatenation width are kept at or below this bound. This lets them fit
// the int32 rows and columns of EmbeddingNetwork::Matrix and its int running offsets.
constexpr int64_t kMaxInt32 = std::numeric_limits<int32_t>::max();

// Stores the reason and returns false, so that each check can end with return Fail(...).
bool Fail(std::string* error, const std::string& reason) {
  *error = reason;
  return false;
}

// Shape checks shared by the message and the parameters: sizes are not
// negative and the element count fits an int32.
bool CheckShape(int64_t rows, int64_t cols, const std::string& what, std::string* error) {
  // Sizes arrive as int64, so the product below cannot overflow even when both factors are near
  // the int32 limit.
  if (rows < 0 || cols < 0) {
    return Fail(error, absl::StrCat(what, ": negative size ", rows, "x", cols));
  }
  if (rows * cols > kMaxInt32) {
    return Fail(error, absl::StrCat(what, ": too many elements ", rows, "x", cols));
  }
  return true;
}

// Compares the stored bytes of a message matrix with what its shape and type need. Type 0 needs
// one float value per element, UINT8 one byte per element, UINT4 one byte per two elements and
// BFLOAT16 two bytes each. UINT8 and UINT4 also need two scale bytes per row. For example, a 3x4
// UINT4 matrix needs 6 weight bytes and 6 scale bytes. Biases pass float_only, which allows only
// type 0.
bool CheckMatrixBytes(const MatrixParams& matrix, bool float_only, const std::string& what,
                      std::string* error) {
  const int64_t rows = matrix.rows();
  const int64_t cols = matrix.cols();
  if (!CheckShape(rows, cols, what, error)) return false;
  const int type = MatrixQuantType(matrix);
  if (float_only && type != 0) {
    return Fail(error, absl::StrCat(what, ": unsupported quantization type ", type));
  }
  const int64_t n = rows * cols;
  const int64_t bytes = static_cast<int64_t>(matrix.quant_weights().size());
  const int64_t scale_bytes = static_cast<int64_t>(matrix.col_scales().size());
  switch (type) {
    case 0:
      if (matrix.float_values_size() != n) {
        return Fail(error, absl::StrCat(what, ": ", matrix.float_values_size(),
                                        " float values for ", rows, "x", cols));
      }
      return true;
    case 1:
    case 2:
      // Two UINT4 elements share a byte, so with an odd element count n / 2 would round down and
      // one element would have no byte.
      if (type == 2 && cols % 2 != 0) {
        return Fail(error, absl::StrCat(what, ": UINT4 quantization with odd #cols"));
      }
      if (bytes != (type == 1 ? n : n / 2) || scale_bytes != 2 * rows) {
        return Fail(error, absl::StrCat(what, ": ", bytes, " weight bytes and ", scale_bytes,
                                        " scale bytes for ", rows, "x", cols));
      }
      return true;
    case 3:
      if (bytes != 2 * n) {
        return Fail(error, absl::StrCat(what, ": ", bytes, " weight bytes for ", rows, "x", cols));
      }
      return true;
    // Any other raw value is refused, including unknown values of the type field.
    default:
      return Fail(error, absl::StrCat(what, ": unsupported quantization type ", type));
  }
}

}  // namespace

// A set quant_type wins even when legacy_quantized is also set.
int MatrixQuantType(const MatrixParams& matrix) {
  if (matrix.has_quant_type()) return matrix.quant_type();
  return matrix.legacy_quantized() ? 1 : 0;
}

// Checks each matrix of the message in order: embeddings, hidden layers, hidden biases, then the
// optional softmax and its bias. Only byte counts are checked here. Whether the layers fit
// together is left to ValidateEmbeddingNetworkParams.
bool ValidateEmbeddingNetworkProto(const EmbeddingNetworkProto& proto, std::string* error) {
  for (int i = 0; i < proto.embeddings_size(); ++i) {
    if (!CheckMatrixBytes(proto.embeddings(i), false, absl::StrCat("embedding matrix ", i),
                          error)) {
      return false;
    }
  }
  for (int i = 0; i < proto.hidden_size(); ++i) {
    if (!CheckMatrixBytes(proto.hidden(i), false, absl::StrCat("hidden layer ", i), error)) {
      return false;
    }
  }
  for (int i = 0; i < proto.hidden_bias_size(); ++i) {
    if (!CheckMatrixBytes(proto.hidden_bias(i), true, absl::StrCat("hidden layer bias ", i),
                          error)) {
      return false;
    }
  }
  // A missing softmax is not refused here, although ValidateEmbeddingNetworkParams requires one.
  if (proto.has_softmax() && !CheckMatrixBytes(proto.softmax(), false, "softmax layer", error)) {
    return false;
  }
  if (proto.has_softmax_bias() &&
      !CheckMatrixBytes(proto.softmax_bias(), true, "softmax bias", error)) {
    return false;
  }
  return true;
}

namespace {

// Checks one fully connected layer against the width of the layer before it. Rows are inputs and
// must equal expected_rows; cols are outputs, and the bias must be cols x 1. Only float32 and
// bfloat16 weights pass, since those are the two types the forward pass multiplies.
bool CheckLayer(int64_t rows, int64_t cols, QuantizationType type, const uint8_t* weights,
                int64_t bias_rows, int64_t bias_cols, const uint8_t* bias, int64_t expected_rows,
                const std::string& what, std::string* error) {
  if (!CheckShape(rows, cols, what, error)) return false;
  if (!CheckShape(bias_rows, bias_cols, what + " bias", error)) return false;
  if (type != QuantizationType::NONE && type != QuantizationType::BFLOAT16) {
    return Fail(error, absl::StrCat(what, ": unsupported weights quantization type ",
                                    static_cast<int>(type)));
  }
  // A layer without outputs would let a small file claim an arbitrarily wide
  // input (the concatenation layer is allocated per call).
  if (cols == 0) return Fail(error, absl::StrCat(what, ": no outputs"));
  if (rows != expected_rows) {
    return Fail(error, absl::StrCat(what, ": ", rows, " inputs, previous layer gives ",
                                    expected_rows));
  }
  if (bias_cols != 1 || bias_rows != cols) {
    return Fail(error, absl::StrCat(what, ": bias of ", bias_rows, "x", bias_cols, " for ", cols,
                                    " outputs"));
  }
  // A null pointer is allowed only where there are no elements to read.
  if ((rows * cols > 0 && weights == nullptr) || (bias_rows > 0 && bias == nullptr)) {
    return Fail(error, absl::StrCat(what, ": missing weights"));
  }
  return true;
}

}  // namespace

// Walks the network in the same order as the constructor. It checks the embedding spaces first
// while summing the concatenation width. Then it checks each hidden layer, whose input width is
// the previous output width, and finally the single softmax layer.
bool ValidateEmbeddingNetworkParams(const EmbeddingNetworkParams& params, std::string* error) {
  if (!params.is_valid()) return Fail(error, "network parameters did not load");
  const int spaces = params.embedding_num_features_size();
  // The constructor reads embedding matrix i for every i below this count, so the count cannot
  // exceed the number of matrices. Any extra matrices are ignored.
  if (spaces < 0 || spaces > params.embeddings_size()) {
    return Fail(error, absl::StrCat(spaces, " feature counts for ", params.embeddings_size(),
                                    " embedding matrices"));
  }
  int64_t concat_size = 0;
  for (int i = 0; i < spaces; ++i) {
    const std::string what = absl::StrCat("embedding matrix ", i);
    const int64_t rows = params.embedding_num_rows(i);
    const int64_t cols = params.embedding_num_cols(i);
    if (!CheckShape(rows, cols, what, error)) return false;
    const int type = static_cast<int>(params.embeddings_quant_type(i));
    // For a value outside 0..3, RowBytes in the constructor would end the process.
    if (type < 0 || type > 3) {
      return Fail(error, absl::StrCat(what, ": unknown quant type ", type));
    }
    if (type == 2 && cols % 2 != 0) {
      return Fail(error, absl::StrCat(what, ": UINT4 quantization with odd #cols"));
    }
    if (rows * cols > 0 && params.embeddings_weights(i) == nullptr) {
      return Fail(error, absl::StrCat(what, ": missing weights"));
    }
    // RowScale reads one 16-bit scale per row for UINT8 and UINT4 rows.
    if ((type == 1 || type == 2) && rows > 0 && params.embeddings_quant_scale(i) == nullptr) {
      return Fail(error, absl::StrCat(what, ": missing row scales"));
    }
    const int64_t num_features = params.embedding_num_features(i);
    if (num_features < 0) {
      return Fail(error, absl::StrCat(what, ": negative feature count ", num_features));
    }
    // Each feature slot is one embedding row wide, so 16 columns with 3 features add 48. Checking
    // after every addition keeps the constructor's int running sum in range.
    concat_size += cols * num_features;
    if (concat_size > kMaxInt32) return Fail(error, "concatenation layer too large");
  }

  // The constructor pairs hidden layer i with bias i and checks that these counts are equal,
  // fatally.
  if (params.hidden_size() != params.hidden_bias_size()) {
    return Fail(error, absl::StrCat(params.hidden_size(), " hidden layers with ",
                                    params.hidden_bias_size(), " biases"));
  }
  // The first hidden layer reads the concatenation layer, and each later layer reads the previous
  // one's outputs. With no hidden layers, the softmax reads the concatenation layer directly.
  int64_t inputs = concat_size;
  for (int i = 0; i < params.hidden_size(); ++i) {
    if (!CheckLayer(params.hidden_num_rows(i), params.hidden_num_cols(i),
                    params.hidden_weights_quant_type(i), params.hidden_weights(i),
                    params.hidden_bias_num_rows(i), params.hidden_bias_num_cols(i),
                    params.hidden_bias_weights(i), inputs, absl::StrCat("hidden layer ", i),
                    error)) {
      return false;
    }
    inputs = params.hidden_num_cols(i);
  }
  // HasSoftmax means exactly one softmax matrix. The constructor reads index 0 of both the softmax
  // and its bias.
  if (!params.HasSoftmax() || params.softmax_bias_size() != 1) {
    return Fail(error, "no softmax layer");
  }
  return CheckLayer(params.softmax_rows(0), params.softmax_cols(0),
                    params.softmax_weights_quant_type(0), params.softmax_weights(0),
                    params.softmax_bias_rows(0), params.softmax_bias_cols(0),
                    params.softmax_bias_weights(0), inputs, "softmax layer", error);
}

bool ValidateNetworkInputs(const GenericEmbeddingFeatureExtractor& extractor,
                           const EmbeddingNetworkParams& params, std::string* error) {
  // The accessors below check their index fatally: the network must hold
  // the matrices it claims before any space is looked at.
  if (!ValidateEmbeddingNetworkParams(params, error)) return false;
  // The feature texts, names and dims are parallel lists with one entry per space.
  const size_t spaces = extractor.feature_specs().size();
  if (extractor.embedding_names().size() != spaces || extractor.embedding_dims().size() != spaces) {
    return Fail(error, absl::StrCat(spaces, " feature texts, ", extractor.embedding_names().size(),
                                    " embedding names and ", extractor.embedding_dims().size(),
                                    " embedding dims"));
  }
  // The network's spaces come from its feature counts, so both sides must name the same number of
  // spaces.
  if (static_cast<int64_t>(spaces) != params.embedding_num_features_size()) {
    return Fail(error, absl::StrCat(spaces, " feature spaces for a network of ",
                                    params.embedding_num_features_size()));
  }
  const std::vector<const GenericFeatureExtractor*> extractors = extractor.generic_extractors();
  // Each space needs its own extractor before its feature types can be read.
  if (extractors.size() != spaces) return Fail(error, "feature extractors not set up");
  for (size_t i = 0; i < spaces; ++i) {
    const int space = static_cast<int>(i);
    const int64_t slots = params.embedding_num_features(space);
    const int64_t rows = params.embedding_num_rows(space);
    const std::vector<FeatureType*>& types = extractors[i]->feature_types();
    // A space may not declare more feature types than the network has slots for it.
    if (static_cast<int64_t>(types.size()) > slots) {
      return Fail(error, absl::StrCat("space ", i, ": ", types.size(), " feature types for ",
                                      slots, " slots"));
    }
    for (const FeatureType* type : types) {
      // Every value a type can produce must index an embedding row. Otherwise DecodeValue's row
      // check would end the process for an id below the domain size.
      if (type->GetDomainSize() > rows) {
        return Fail(error, absl::StrCat("space ", i, ": feature ", TextForLog(type->name()), " has ",
                                        type->GetDomainSize(), " values for ", rows,
                                        " embedding rows"));
      }
    }
  }
  return true;
}

}  // namespace mobile
}  // namespace nlp_tovi
