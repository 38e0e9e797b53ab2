// The 8-bit product on gemmlowp, kept in its own file: the four
// instantiations (restricted or full left range, with or without bias) are
// the only ones the network uses, each on the build's default kernel or on
// the portable reference kernel.
#include <atomic>
#include <string>
#include <tuple>

#include "nlp/lexmora/vesk/nmt_decoder/offline_inference_util.h"
#include "public/gemmlowp.h"

namespace nlp {
namespace nmt {
namespace {

// gemmlowp's own fallback format (internal/kernel_default.h), so that the
// forced portable kernel is the one a build without a wider instruction set
// would run.
using PortableKernel = gemmlowp::ReferenceKernel<gemmlowp::KernelFormat<
    gemmlowp::KernelSideFormat<gemmlowp::CellFormat<4, 16, gemmlowp::CellOrder::WidthMajor>, 1>,
    gemmlowp::KernelSideFormat<gemmlowp::CellFormat<4, 16, gemmlowp::CellOrder::WidthMajor>, 1>>>;

std::atomic<QuantizedKernel> g_kernel{QuantizedKernel::kBuildDefault};

// The product on the portable kernel, shaped as gemmlowp shapes it for its
// default kernel (internal/dispatch_gemm_shape.h): a result with fewer rows
// than columns is computed transposed.
template <typename BitDepth, typename LhsMap, typename RhsMap, typename ResultMap,
          typename LhsOffset, typename RhsOffset, typename Pipeline>
void PortableGemm(gemmlowp::GemmContext* context, const LhsMap& lhs, const RhsMap& rhs,
                  ResultMap* result, const LhsOffset& lhs_offset, const RhsOffset& rhs_offset,
                  const Pipeline& pipeline) {
  if (result->rows() < result->cols()) {
    auto transposed = gemmlowp::Transpose(*result);
    PortableGemm<BitDepth>(context, gemmlowp::Transpose(rhs), gemmlowp::Transpose(lhs),
                           &transposed, gemmlowp::Transpose(rhs_offset),
                           gemmlowp::Transpose(lhs_offset), gemmlowp::TransposeTuple(pipeline));
    return;
  }
  gemmlowp::MultiThreadGemm<PortableKernel::Format, uint8_t, int32_t, BitDepth>(
      context, PortableKernel(), lhs, rhs, result, lhs_offset, rhs_offset, pipeline);
}

template <typename BitDepth, typename Pipeline>
void Run(int m, int n, int k, const uint8_t* lhs, int lhs_offset, const uint8_t* rhs,
         int rhs_offset, const Pipeline& pipeline, gemmlowp::GemmContext* context,
         int32_t* result) {
  const gemmlowp::MatrixMap<const uint8_t, gemmlowp::MapOrder::RowMajor> lhs_map(lhs, m, k);
  const gemmlowp::MatrixMap<const uint8_t, gemmlowp::MapOrder::ColMajor> rhs_map(rhs, k, n);
  gemmlowp::MatrixMap<int32_t, gemmlowp::MapOrder::ColMajor> result_map(result, m, n);
  const gemmlowp::VectorDup<const int32_t, gemmlowp::VectorShape::Col> lhs_offsets(lhs_offset,
                                                                                  m);
  const gemmlowp::VectorDup<const int32_t, gemmlowp::VectorShape::Row> rhs_offsets(rhs_offset,
                                                                                  n);
  if (g_kernel.load(std::memory_order_relaxed) == QuantizedKernel::kPortable) {
    PortableGemm<BitDepth>(context, lhs_map, rhs_map, &result_map, lhs_offsets, rhs_offsets,
                           pipeline);
    return;
  }
  gemmlowp::GemmWithOutputPipelinePC<uint8_t, int32_t, BitDepth>(
      context, lhs_map, rhs_map, &result_map, lhs_offsets, rhs_offsets, pipeline);
}

template <typename BitDepth>
void MatMulWithRange(int m, int n, int k, const uint8_t* lhs, int lhs_offset,
                     const uint8_t* rhs, int rhs_offset, const int32_t* bias,
                     gemmlowp::GemmContext* context, int32_t* result) {
  if (bias != nullptr) {
    using BiasMap = gemmlowp::VectorMap<const int32_t, gemmlowp::VectorShape::Col>;
    gemmlowp::OutputStageBiasAddition<BiasMap> bias_stage;
    bias_stage.bias_vector = BiasMap(bias, m);
    Run<BitDepth>(m, n, k, lhs, lhs_offset, rhs, rhs_offset, std::make_tuple(bias_stage),
                  context, result);
  } else {
    Run<BitDepth>(m, n, k, lhs, lhs_offset, rhs, rhs_offset, std::tuple<>(), context, result);
  }
}

}  // namespace

void SetQuantizedKernel(QuantizedKernel kernel) {
  g_kernel.store(kernel, std::memory_order_relaxed);
}

std::string QuantizedKernelName(QuantizedKernel kernel) {
  if (kernel == QuantizedKernel::kPortable) return PortableKernel().Name();
  // Both bit depths the network uses resolve to the same default kernel
  // (gemmlowp has no kernel of its own for a nonzero left operand on x86).
  return gemmlowp::DefaultKernel<gemmlowp::L8R8WithLhsNonzeroBitDepthParams>().Name();
}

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
