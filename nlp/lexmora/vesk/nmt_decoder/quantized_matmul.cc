// The 8-bit product on gemmlowp, kept in its own file: the four
// instantiations (restricted or full left range, with or without bias) are
// the only ones the network uses.
#include <tuple>

#include "nlp/lexmora/vesk/nmt_decoder/offline_inference_util.h"
#include "public/gemmlowp.h"

namespace nlp {
namespace nmt {
namespace {

template <typename BitDepth>
void MatMulWithRange(int m, int n, int k, const uint8_t* lhs, int lhs_offset,
                     const uint8_t* rhs, int rhs_offset, const int32_t* bias,
                     gemmlowp::GemmContext* context, int32_t* result) {
  const gemmlowp::MatrixMap<const uint8_t, gemmlowp::MapOrder::RowMajor> lhs_map(lhs, m, k);
  const gemmlowp::MatrixMap<const uint8_t, gemmlowp::MapOrder::ColMajor> rhs_map(rhs, k, n);
  gemmlowp::MatrixMap<int32_t, gemmlowp::MapOrder::ColMajor> result_map(result, m, n);
  const gemmlowp::VectorDup<const int32_t, gemmlowp::VectorShape::Col> lhs_offsets(lhs_offset,
                                                                                  m);
  const gemmlowp::VectorDup<const int32_t, gemmlowp::VectorShape::Row> rhs_offsets(rhs_offset,
                                                                                  n);
  if (bias != nullptr) {
    using BiasMap = gemmlowp::VectorMap<const int32_t, gemmlowp::VectorShape::Col>;
    gemmlowp::OutputStageBiasAddition<BiasMap> bias_stage;
    bias_stage.bias_vector = BiasMap(bias, m);
    gemmlowp::GemmWithOutputPipelinePC<uint8_t, int32_t, BitDepth>(
        context, lhs_map, rhs_map, &result_map, lhs_offsets, rhs_offsets,
        std::make_tuple(bias_stage));
  } else {
    gemmlowp::GemmWithOutputPipelinePC<uint8_t, int32_t, BitDepth>(
        context, lhs_map, rhs_map, &result_map, lhs_offsets, rhs_offsets, std::tuple<>());
  }
}

}  // namespace

void QuantizedMatMul(int m, int n, int k, const uint8_t* lhs, int lhs_offset,
                     const uint8_t* rhs, int rhs_offset, const int32_t* bias,
                     bool lhs_restricted_range, gemmlowp::GemmContext* context,
                     int32_t* result) {
  if (m <= 0 || n <= 0) return;
  if (k <= 0) {
    // An empty sum: gemmlowp does not take empty depths.
    for (int j = 0; j < n; ++j) {
      for (int i = 0; i < m; ++i) result[i + j * m] = bias != nullptr ? bias[i] : 0;
    }
    return;
  }
  if (lhs_restricted_range) {
    MatMulWithRange<gemmlowp::L8R8WithLhsNonzeroBitDepthParams>(
        m, n, k, lhs, lhs_offset, rhs, rhs_offset, bias, context, result);
  } else {
    MatMulWithRange<gemmlowp::DefaultL8R8BitDepthParams>(m, n, k, lhs, lhs_offset, rhs,
                                                         rhs_offset, bias, context, result);
  }
}

}  // namespace nmt
}  // namespace nlp
