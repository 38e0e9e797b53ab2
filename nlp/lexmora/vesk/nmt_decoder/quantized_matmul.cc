// The 8-bit product on gemmlowp, kept in its own file: the four
// instantiations (restricted or full left range, with or without bias) are
// the only ones the network uses, each on the build's default kernel, on
// the portable reference kernel, or, where the processor has AVX2, on
// gemmlowp's AVX2 kernel in its own copy of gemmlowp
// (quantized_matmul_avx2.h). A left operand packed in advance
// (PackedQuantizedMatrix) goes through the steps of gemmlowp's
// single-thread product without its packing (quantized_gemm_steps.inc).
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>

#include "nlp/lexmora/vesk/nmt_decoder/offline_inference_util.h"
#include "nlp/lexmora/vesk/nmt_decoder/quantized_matmul_avx2.h"
#include "nlp/lexmora/vesk/nmt_decoder/quantized_product.h"
#include "public/gemmlowp.h"

namespace nlp {
namespace nmt {
namespace {

#include "nlp/lexmora/vesk/nmt_decoder/gemm_allocator_storage.inc"
#include "nlp/lexmora/vesk/nmt_decoder/quantized_gemm_steps.inc"

// gemmlowp's own fallback format (internal/kernel_default.h), so that the
// forced portable kernel is the one a build without a wider instruction set
// would run.
using PortableKernel = gemmlowp::ReferenceKernel<gemmlowp::KernelFormat<
    gemmlowp::KernelSideFormat<gemmlowp::CellFormat<4, 16, gemmlowp::CellOrder::WidthMajor>, 1>,
    gemmlowp::KernelSideFormat<gemmlowp::CellFormat<4, 16, gemmlowp::CellOrder::WidthMajor>, 1>>>;

// Whether the processor runs the AVX2 copy (built with fused multiply-adds
// allowed too) and it is built. The processor is asked first: nothing of
// that copy runs on one without AVX2.
bool Avx2ProductSupported() {
#if defined(__x86_64__)
  static const bool supported = __builtin_cpu_supports("avx2") &&
                                __builtin_cpu_supports("fma") && Avx2ProductBuilt();
  return supported;
#else
  return false;
#endif
}

// The kernel set by SetQuantizedKernel; -1 until then (the default).
std::atomic<int> g_kernel{-1};

// The kernel in force, kAvx2 only where the processor runs it.
QuantizedKernel CurrentKernel() {
  const int set = g_kernel.load(std::memory_order_relaxed);
  if (set < 0) return DefaultQuantizedKernel();
  const auto kernel = static_cast<QuantizedKernel>(set);
  if (kernel == QuantizedKernel::kAvx2 && !Avx2ProductSupported()) {
    return QuantizedKernel::kBuildDefault;
  }
  return kernel;
}

CacheSizes ContextCaches(const gemmlowp::GemmContext& context) {
  return {context.l1_bytes_to_use(), context.l2_bytes_to_use(), context.l2_rhs_factor()};
}

void PortableProduct(const QuantizedProductArgs& p, gemmlowp::GemmContext* context) {
  const gemmlowp::MatrixMap<const uint8_t, gemmlowp::MapOrder::RowMajor> lhs(p.lhs, p.m, p.k);
  ProductMaps maps(p);
  WithParams(p, [&](auto bit_depth, const auto& pipeline) {
    SingleThreadProduct<decltype(bit_depth)>(context, PortableKernel(), lhs, maps.rhs,
                                             &maps.result, maps.lhs_offsets, maps.rhs_offsets,
                                             pipeline);
  });
}

}  // namespace

// The packed left operand: for the build's kernel or for the AVX2 one.
struct PackedQuantizedMatrix::Packed {
  ~Packed() {
    if (avx2 != nullptr) Avx2FreePackedLhs(avx2);
  }

  std::unique_ptr<PackedLhs> build;
  Avx2PackedLhs* avx2 = nullptr;
};

PackedQuantizedMatrix::PackedQuantizedMatrix(const uint8_t* data, int rows, int cols)
    : data_(data), rows_(rows), cols_(cols) {
  if (rows <= 0 || cols <= 0) return;
  auto packed = std::make_unique<Packed>();
  if (CurrentKernel() == QuantizedKernel::kAvx2) {
    packed->avx2 = Avx2PackLhs(data, rows, cols);
    if (packed->avx2 == nullptr) return;
  } else {
    packed->build = PackLhsOnce(data, rows, cols);
    if (packed->build == nullptr) return;
  }
  packed_ = std::move(packed);
}

PackedQuantizedMatrix::~PackedQuantizedMatrix() = default;

int64_t PackedQuantizedMatrix::packed_bytes() const {
  if (packed_ == nullptr) return 0;
  if (packed_->avx2 != nullptr) return Avx2PackedLhsBytes(*packed_->avx2);
  return packed_->build->bytes();
}

QuantizedKernel DefaultQuantizedKernel() {
  return Avx2ProductSupported() ? QuantizedKernel::kAvx2 : QuantizedKernel::kBuildDefault;
}

void SetQuantizedKernel(QuantizedKernel kernel) {
  g_kernel.store(static_cast<int>(kernel), std::memory_order_relaxed);
}

std::string QuantizedKernelName(QuantizedKernel kernel) {
  if (kernel == QuantizedKernel::kPortable) return PortableKernel().Name();
  if (kernel == QuantizedKernel::kAvx2 && Avx2ProductSupported()) return Avx2KernelName();
  return StepsKernel().Name();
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
  const QuantizedProductArgs args{m,    n,          k,    lhs, lhs_offset, rhs, rhs_offset,
                                  bias, lhs_restricted_range, result};
  switch (CurrentKernel()) {
    case QuantizedKernel::kPortable:
      PortableProduct(args, context);
      return;
    case QuantizedKernel::kAvx2:
      Avx2MatMul(args, ContextCaches(*context));
      return;
    case QuantizedKernel::kBuildDefault:
      break;
  }
  PlainProduct(args, context);
}

void QuantizedMatMul(const PackedQuantizedMatrix& lhs, int n, int lhs_offset,
                     const uint8_t* rhs, int rhs_offset, const int32_t* bias,
                     bool lhs_restricted_range, gemmlowp::GemmContext* context,
                     int32_t* result) {
  const int m = lhs.rows();
  const int k = lhs.cols();
  // A product on a kernel other than the operand was packed for (the
  // portable baseline among them) keeps the plain product; the packed
  // product itself declines shapes and cache sizes its layout does not
  // serve.
  const PackedQuantizedMatrix::Packed* packed = lhs.packed_.get();
  if (packed != nullptr && n > 0) {
    const QuantizedProductArgs args{m,    n,          k,    lhs.data(), lhs_offset, rhs, rhs_offset,
                                    bias, lhs_restricted_range, result};
    const QuantizedKernel kernel = CurrentKernel();
    if (packed->avx2 != nullptr && kernel == QuantizedKernel::kAvx2 &&
        Avx2PackedMatMul(*packed->avx2, args, ContextCaches(*context))) {
      return;
    }
    if (packed->build != nullptr && kernel == QuantizedKernel::kBuildDefault &&
        PackedProduct(*packed->build, args, ContextCaches(*context), context->allocator())) {
      return;
    }
  }
  QuantizedMatMul(m, n, k, lhs.data(), lhs_offset, rhs, rhs_offset, bias, lhs_restricted_range,
                  context, result);
}

}  // namespace nmt
}  // namespace nlp
