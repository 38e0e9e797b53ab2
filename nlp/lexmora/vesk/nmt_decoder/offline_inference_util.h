// Building blocks of the quantised network: the 8-bit matrix product, row
// gathers, the quantised LSTM cell, additive attention and the row softmax.
//
// Matrices are Eigen row-major (float for activations, int32 for accumulator
// tables). A batch of B sentences is always B rows. An accumulator of two
// quantised operands with scales s1 and s2 stands for accumulator * s1 * s2.
// The gate functions are our own fixed approximations (TanhApprox,
// LogisticApprox), so results do not depend on the Eigen version; these
// sources are built without floating-point contraction.
#ifndef NLP_LEXMORA_VESK_NMT_DECODER_OFFLINE_INFERENCE_UTIL_H_
#define NLP_LEXMORA_VESK_NMT_DECODER_OFFLINE_INFERENCE_UTIL_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Eigen/Core"
#include "nlp/lexmora/vesk/nmt_decoder/quantization.h"

namespace gemmlowp {
class GemmContext;
}  // namespace gemmlowp

namespace nlp {
namespace nmt {

using RowMatrixXf = Eigen::Matrix<float, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
using RowMatrixXi = Eigen::Matrix<int32_t, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
using VectorXf = Eigen::VectorXf;

// tanh on [-9, 9] (the argument is clamped) by a 13/6 rational polynomial.
float TanhApprox(float x);
// 1 / (1 + e^-x): the argument clamped to [-18, 18], a 9/10 rational
// polynomial plus 0.5, clamped to [0, 1].
float LogisticApprox(float x);

// result[i + j*m] = sum_l (lhs[i*k + l] + lhs_offset) * (rhs[l + j*k] + rhs_offset)
//                   (+ bias[i] when bias is not null).
// lhs is m x k row-major, rhs k x n column-major, result m x n column-major.
// With lhs_restricted_range every lhs byte must be nonzero. Callers keep
// k * 255 * 255 (+ |bias|) below 2^31. The product runs on the calling
// thread with the context's cache sizes and allocator (gemmlowp's worker
// threads, which end the process when an allocation fails, are never
// used); where memory cannot be had it throws std::bad_alloc, leaving the
// context usable.
void QuantizedMatMul(int m, int n, int k, const uint8_t* lhs, int lhs_offset,
                     const uint8_t* rhs, int rhs_offset, const int32_t* bias,
                     bool lhs_restricted_range, gemmlowp::GemmContext* context,
                     int32_t* result);

// The kernels QuantizedMatMul can run on: gemmlowp's default for the
// instruction set the build targets (its SSE4.1 kernel on x86-64-v2), its
// portable reference kernel, or, on an x86-64 processor with AVX2, its
// AVX2 kernel (quantized_matmul_avx2.h; elsewhere it runs as
// kBuildDefault). All give the same integers.
enum class QuantizedKernel { kBuildDefault, kPortable, kAvx2 };

// The kernel a process starts with: kAvx2 where the processor has AVX2,
// else kBuildDefault.
QuantizedKernel DefaultQuantizedKernel();

// The kernel every QuantizedMatMul of the process uses from now on.
// kPortable is the baseline of benchmarks and of tests that compare the
// kernels; set it while no product runs.
void SetQuantizedKernel(QuantizedKernel kernel);

// The kernel's name, e.g. gemmlowp's "SSE, 12x4, depth 2"; the portable
// kernel's name starts with "reference".
std::string QuantizedKernelName(QuantizedKernel kernel);

// A left operand of QuantizedMatMul (rows x cols bytes, row by row) packed
// once, in gemmlowp's layout for the kernel in force at construction, so
// that a product with it packs only the right operand. It views data, which
// must outlive it, and holds the packed copy (about rows x cols bytes more).
// Read-only after construction: products on several threads may share it.
// The constructor throws std::bad_alloc where the copy cannot be had.
class PackedQuantizedMatrix {
 public:
  PackedQuantizedMatrix(const uint8_t* data, int rows, int cols);
  ~PackedQuantizedMatrix();

  PackedQuantizedMatrix(const PackedQuantizedMatrix&) = delete;
  PackedQuantizedMatrix& operator=(const PackedQuantizedMatrix&) = delete;

  const uint8_t* data() const { return data_; }
  int rows() const { return rows_; }
  int cols() const { return cols_; }
  // Bytes of the packed copy (0 when none was made and products repack).
  int64_t packed_bytes() const;

  struct Packed;

 private:
  const uint8_t* data_;
  int rows_;
  int cols_;
  std::unique_ptr<Packed> packed_;

  friend void QuantizedMatMul(const PackedQuantizedMatrix& lhs, int n, int lhs_offset,
                              const uint8_t* rhs, int rhs_offset, const int32_t* bias,
                              bool lhs_restricted_range, gemmlowp::GemmContext* context,
                              int32_t* result);
};

// QuantizedMatMul with m = lhs.rows() and k = lhs.cols(), giving the same
// integers. It is the plain product on the portable kernel, on a kernel
// other than the one lhs was packed for, and, on gemmlowp's kernel, when the
// result has fewer rows than columns or the context's cache sizes block the
// operand otherwise than it was packed.
void QuantizedMatMul(const PackedQuantizedMatrix& lhs, int n, int lhs_offset,
                     const uint8_t* rhs, int rhs_offset, const int32_t* bias,
                     bool lhs_restricted_range, gemmlowp::GemmContext* context,
                     int32_t* result);

// dest = the table rows named by ids, in order. Returns false at the first id
// outside the table (rows copied so far stay).
bool Gather(const RowMatrixXi& table, const std::vector<int>& ids, RowMatrixXi* dest);

// One LSTM layer over a weight block of the model image, viewed in place
// and packed once for the product (PackedQuantizedMatrix):
// 4N rows (candidate, input, forget and output gate, N each), one column per
// input component (first input, second input, previous m). No bias and no
// tanh on the cell state; c and m are clipped to the clamp range; rows whose
// padding is exactly 1.0 keep their previous state.
class QuantizedLstmCell {
 public:
  // w_rows: the input count K; w_cols: the gate units 4N (fatal unless a
  // multiple of 4).
  QuantizedLstmCell(const uint8_t* w_data, int w_rows, int w_cols, uint8_t zero_point,
                    float scale, bool restricted_range);

  // Scratch: quant_buffer >= B*K bytes, int_buffer >= B*4N, float_buffer >=
  // B*max(K, 4N). m_out and c_out are resized to B x N and must not alias the
  // inputs.
  void Step(const RowMatrixXf* input_1, const RowMatrixXf* input_2,
            const RowMatrixXf& prev_m_state, const RowMatrixXf& prev_c_state,
            const RowMatrixXi* additive_input, const VectorXf* paddings, float clamp_min,
            float clamp_max, RowMatrixXf* m_out, RowMatrixXf* c_out, uint8_t* quant_buffer,
            int32_t* int_buffer, float* float_buffer, gemmlowp::GemmContext* context) const;

  int state_dim() const { return state_dim_; }

 private:
  Eigen::Map<const Eigen::Matrix<uint8_t, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>>
      quant_w_trans_;
  uint8_t w_zero_point_;
  float w_scale_;
  bool w_restricted_range_;
  int32_t state_dim_;
  // The weights packed for the product, made at construction.
  std::unique_ptr<const PackedQuantizedMatrix> packed_w_trans_;
};

// Additive attention, all in float: score(t) = v . tanh(key_t + query * w),
// keys = encoder outputs * u; padded positions are masked out before a
// softmax over the source positions.
//
// Layouts for B sentences, T positions and Q queries per sentence: keys
// (T*B) x N, row t*B + b; values (B*T) x N, row b*T + t; paddings T x B (1.0
// beyond a sentence's end); queries, context (Q*B) x N and probs (Q*B) x T,
// row q*B + b.
class AdditiveAttention {
 public:
  AdditiveAttention(const RowMatrixXf& u, const RowMatrixXf& w, const VectorXf& v);

  void ComputeKeys(const RowMatrixXf& memory, RowMatrixXf* output) const;

  // scratch holds Q*B*(N*(T + 1) + 2*T) floats.
  void Attend(const RowMatrixXf& keys, const RowMatrixXf& values, const RowMatrixXf& queries,
              const RowMatrixXf& paddings, RowMatrixXf* context, RowMatrixXf* probs,
              float* scratch) const;

  const RowMatrixXf& u() const { return u_; }
  const RowMatrixXf& w() const { return w_; }
  const VectorXf& v() const { return v_; }

 private:
  RowMatrixXf u_;
  RowMatrixXf w_;
  VectorXf v_;
};

// Row-wise softmax: exp(x - row max), scaled by the reciprocal of the row sum.
void Softmax(const Eigen::Ref<const RowMatrixXf>& logits, RowMatrixXf* probs);

}  // namespace nmt
}  // namespace nlp

#endif  // NLP_LEXMORA_VESK_NMT_DECODER_OFFLINE_INFERENCE_UTIL_H_
