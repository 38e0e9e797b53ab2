// The 8-bit product on gemmlowp, kept in its own file: the four
// instantiations (restricted or full left range, with or without bias) are
// the only ones the network uses, each on the build's default kernel or on
// the portable reference kernel. A left operand packed in advance
// (PackedQuantizedMatrix) goes through the steps of gemmlowp's single-thread
// product (internal/single_thread_gemm.h) without its packing, or through the
// wide product (wide_matmul.h) when it was packed for that.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>
#include <string>
#include <tuple>
#include <type_traits>

#include "nlp/lexmora/vesk/nmt_decoder/offline_inference_util.h"
#include "nlp/lexmora/vesk/nmt_decoder/wide_matmul.h"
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

// The kernel set by SetQuantizedKernel; -1 until then (the default).
std::atomic<int> g_kernel{-1};

// The kernel in force, kWideVectors only where the processor runs it.
QuantizedKernel CurrentKernel() {
  const int set = g_kernel.load(std::memory_order_relaxed);
  if (set < 0) return DefaultQuantizedKernel();
  const auto kernel = static_cast<QuantizedKernel>(set);
  if (kernel == QuantizedKernel::kWideVectors && !WideMatMulSupported()) {
    return QuantizedKernel::kBuildDefault;
  }
  return kernel;
}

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

// The right operand, the result and the two offset vectors of a product as
// gemmlowp maps them: rhs k x n and result m x n, both column by column.
struct ProductMaps {
  ProductMaps(int m, int n, int k, int lhs_offset, const uint8_t* rhs_data, int rhs_offset,
              int32_t* result_data)
      : rhs(rhs_data, k, n),
        result(result_data, m, n),
        lhs_offsets(lhs_offset, m),
        rhs_offsets(rhs_offset, n) {}

  const gemmlowp::MatrixMap<const uint8_t, gemmlowp::MapOrder::ColMajor> rhs;
  gemmlowp::MatrixMap<int32_t, gemmlowp::MapOrder::ColMajor> result;
  const gemmlowp::VectorDup<const int32_t, gemmlowp::VectorShape::Col> lhs_offsets;
  const gemmlowp::VectorDup<const int32_t, gemmlowp::VectorShape::Row> rhs_offsets;
};

// Calls product(bit_depth, pipeline) with gemmlowp's bit depth for the left
// range and the output pipeline: empty, or the addition of bias (m values).
template <typename Product>
void WithParams(bool lhs_restricted_range, int m, const int32_t* bias, const Product& product) {
  const auto with_pipeline = [&](auto bit_depth) {
    if (bias != nullptr) {
      using BiasMap = gemmlowp::VectorMap<const int32_t, gemmlowp::VectorShape::Col>;
      gemmlowp::OutputStageBiasAddition<BiasMap> bias_stage;
      bias_stage.bias_vector = BiasMap(bias, m);
      product(bit_depth, std::make_tuple(bias_stage));
    } else {
      product(bit_depth, std::tuple<>());
    }
  };
  if (lhs_restricted_range) {
    with_pipeline(gemmlowp::L8R8WithLhsNonzeroBitDepthParams());
  } else {
    with_pipeline(gemmlowp::DefaultL8R8BitDepthParams());
  }
}

template <typename BitDepth, typename Pipeline>
void Run(int m, int n, int k, const uint8_t* lhs, int lhs_offset, const uint8_t* rhs,
         int rhs_offset, const Pipeline& pipeline, gemmlowp::GemmContext* context,
         int32_t* result) {
  const gemmlowp::MatrixMap<const uint8_t, gemmlowp::MapOrder::RowMajor> lhs_map(lhs, m, k);
  ProductMaps maps(m, n, k, lhs_offset, rhs, rhs_offset, result);
  if (CurrentKernel() == QuantizedKernel::kPortable) {
    PortableGemm<BitDepth>(context, lhs_map, maps.rhs, &maps.result, maps.lhs_offsets,
                           maps.rhs_offsets, pipeline);
    return;
  }
  gemmlowp::GemmWithOutputPipelinePC<uint8_t, int32_t, BitDepth>(
      context, lhs_map, maps.rhs, &maps.result, maps.lhs_offsets, maps.rhs_offsets, pipeline);
}

// The build's kernel. On x86 both bit depths the network uses resolve to it
// (gemmlowp has no kernel of its own for a nonzero left operand there), so
// one packed form serves both; a bit depth with a kernel of another format
// keeps the plain product.
using BuildKernel = gemmlowp::DefaultKernel<gemmlowp::DefaultL8R8BitDepthParams>;
using BuildFormat = BuildKernel::Format;
template <typename BitDepth>
constexpr bool kRunsOnBuildKernel =
    std::is_same<typename gemmlowp::DefaultKernel<BitDepth>::Format, BuildFormat>::value;
using PackedLhsBlock = gemmlowp::PackedSideBlock<BuildFormat::Lhs>;

// The block sizes gemmlowp chooses for a single-thread product of the given
// shape on a context with these cache sizes.
gemmlowp::BlockParams ProductBlockParams(int rows, int cols, int depth, int l1_bytes,
                                         int l2_bytes, float l2_rhs_factor) {
  gemmlowp::BlockParams params;
  params.Init<BuildFormat>(rows, cols, depth, 1, l1_bytes, l2_bytes, l2_rhs_factor);
  return params;
}

}  // namespace

// The packed left operand, laid out for the given block sizes (the whole
// operand is one L2 block). The allocator stays committed while the block
// lives.
struct PackedQuantizedMatrix::Packed {
  Packed(const uint8_t* data, int rows, int cols, const gemmlowp::BlockParams& block_params)
      : params(block_params), block(gemmlowp::Side::Lhs, &allocator, params) {
    allocator.Commit();
    gemmlowp::PackLhs(&block, gemmlowp::MatrixMap<const uint8_t, gemmlowp::MapOrder::RowMajor>(
                                  data, rows, cols));
  }
  ~Packed() { allocator.Decommit(); }

  // Whether a product with these block sizes reads the packed layout as it
  // was written: it depends on the L2 block and the L1 depth only.
  bool Fits(const gemmlowp::BlockParams& product) const {
    return product.l2_rows == params.l2_rows && product.l2_depth == params.l2_depth &&
           product.l1_depth == params.l1_depth;
  }

  gemmlowp::Allocator allocator;
  const gemmlowp::BlockParams params;
  PackedLhsBlock block;
};

PackedQuantizedMatrix::PackedQuantizedMatrix(const uint8_t* data, int rows, int cols)
    : data_(data), rows_(rows), cols_(cols) {
  if (rows <= 0 || cols <= 0) return;
  if (CurrentKernel() == QuantizedKernel::kWideVectors) {
    wide_ = std::make_unique<WideMatrix>(data, rows, cols);
    return;
  }
  // The block sizes of a product with one kernel width of columns on a
  // default context. gemmlowp sizes its blocks in int: a matrix whose padded
  // form does not fit stays unpacked. So does one that gemmlowp splits into
  // several row blocks (where it keeps part of L2 for the left operand, as
  // off x86): the packed copy and the packed product hold one block of all
  // rows.
  const gemmlowp::BlockParams params =
      ProductBlockParams(rows, BuildFormat::kCols, cols, gemmlowp::kDefaultL1CacheSize,
                         gemmlowp::kDefaultL2CacheSize, gemmlowp::kDefaultL2RhsFactor);
  if (params.l2_rows < rows || static_cast<int64_t>(params.l2_rows) * params.l2_depth >
                                   std::numeric_limits<int32_t>::max() / 2) {
    return;
  }
  packed_ = std::make_unique<Packed>(data, rows, cols, params);
}

PackedQuantizedMatrix::~PackedQuantizedMatrix() = default;

int64_t PackedQuantizedMatrix::packed_bytes() const {
  if (wide_ != nullptr) return wide_->bytes();
  if (packed_ == nullptr) return 0;
  return static_cast<int64_t>(packed_->params.l2_rows) *
         (packed_->params.l2_depth + static_cast<int64_t>(sizeof(int32_t)));
}

namespace {

// The product with a packed left operand: gemmlowp's single-thread steps
// (pack the right operand, compute, unpack through the output pipeline) over
// column blocks of the result.
template <typename BitDepth, typename Pipeline>
void RunPacked(const PackedQuantizedMatrix::Packed& packed,
               const gemmlowp::BlockParams& params, int m, int n, int k, int lhs_offset,
               const uint8_t* rhs, int rhs_offset, const Pipeline& pipeline,
               gemmlowp::GemmContext* context, int32_t* result) {
  static_assert(kRunsOnBuildKernel<BitDepth>, "the packed layout is the build kernel's");
  ProductMaps maps(m, n, k, lhs_offset, rhs, rhs_offset, result);
  gemmlowp::Allocator* allocator = context->allocator();
  gemmlowp::PackedSideBlock<BuildFormat::Rhs> packed_rhs(gemmlowp::Side::Rhs, allocator, params);
  gemmlowp::PackedResult packed_result(allocator, params);
  allocator->Commit();
  // A copy of the block's handle with its own read position, so that
  // concurrent products can share the packed data.
  const PackedLhsBlock lhs_block = packed.block;
  for (int c = 0; c < n; c += params.l2_cols) {
    const int cs = std::min(params.l2_cols, n - c);
    gemmlowp::PackRhs(&packed_rhs, maps.rhs.block(0, c, k, cs));
    gemmlowp::Compute(BuildKernel(), params, &packed_result, lhs_block, packed_rhs, k);
    gemmlowp::UnpackResult<BuildFormat>(
        &maps.result, gemmlowp::MatrixBlockBounds(0, c, m, cs), packed_result, k,
        lhs_block.sums_of_each_slice(), packed_rhs.sums_of_each_slice(),
        maps.lhs_offsets.block(0, m), maps.rhs_offsets.block(c, cs), pipeline);
  }
  allocator->Decommit();
}

}  // namespace

QuantizedKernel DefaultQuantizedKernel() {
  return WideMatMulSupported() ? QuantizedKernel::kWideVectors : QuantizedKernel::kBuildDefault;
}

void SetQuantizedKernel(QuantizedKernel kernel) {
  g_kernel.store(static_cast<int>(kernel), std::memory_order_relaxed);
}

std::string QuantizedKernelName(QuantizedKernel kernel) {
  if (kernel == QuantizedKernel::kPortable) return PortableKernel().Name();
  if (kernel == QuantizedKernel::kWideVectors && WideMatMulSupported()) {
    return "AVX2, 16-bit pairs, 24x4";
  }
  return BuildKernel().Name();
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
  WithParams(lhs_restricted_range, m, bias, [&](auto bit_depth, const auto& pipeline) {
    Run<decltype(bit_depth)>(m, n, k, lhs, lhs_offset, rhs, rhs_offset, pipeline, context,
                             result);
  });
}

void QuantizedMatMul(const PackedQuantizedMatrix& lhs, int n, int lhs_offset,
                     const uint8_t* rhs, int rhs_offset, const int32_t* bias,
                     bool lhs_restricted_range, gemmlowp::GemmContext* context,
                     int32_t* result) {
  const int m = lhs.rows();
  const int k = lhs.cols();
  const QuantizedKernel kernel = CurrentKernel();
  if (lhs.wide_ != nullptr && kernel == QuantizedKernel::kWideVectors &&
      WideMatMulOffsetsFit(lhs_offset, rhs_offset)) {
    WideMatMul(*lhs.wide_, n, lhs_offset, rhs, rhs_offset, bias, result);
    return;
  }
  // gemmlowp computes a result with fewer rows than columns transposed, and
  // a product on several threads or with other cache sizes its own way:
  // those, and the portable baseline, keep the plain product.
  bool packed = lhs.packed_ != nullptr && n > 0 && m >= n && context->max_num_threads() == 1 &&
                kernel == QuantizedKernel::kBuildDefault;
  gemmlowp::BlockParams params;
  if (packed) {
    params = ProductBlockParams(m, n, k, context->l1_bytes_to_use(), context->l2_bytes_to_use(),
                                context->l2_rhs_factor());
    packed = lhs.packed_->Fits(params);
  }
  if (!packed) {
    QuantizedMatMul(m, n, k, lhs.data(), lhs_offset, rhs, rhs_offset, bias, lhs_restricted_range,
                    context, result);
    return;
  }
  WithParams(lhs_restricted_range, m, bias, [&](auto bit_depth, const auto& pipeline) {
    using BitDepth = decltype(bit_depth);
    if constexpr (kRunsOnBuildKernel<BitDepth>) {
      RunPacked<BitDepth>(*lhs.packed_, params, m, n, k, lhs_offset, rhs, rhs_offset, pipeline,
                          context, result);
    } else {
      Run<BitDepth>(m, n, k, lhs.data(), lhs_offset, rhs, rhs_offset, pipeline, context, result);
    }
  });
}

}  // namespace nmt
}  // namespace nlp
