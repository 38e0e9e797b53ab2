/*
 * Checks the quantised building blocks against plain references: the gate approximations against
 * std::tanh and the exact logistic, with pinned bit patterns; every QuantizedMatMul kernel and the
 * packed left operand against an int64 product; Gather on valid and outside ids; one
 * QuantizedLstmCell step against a double reference fed the same quantised inputs; additive
 * attention against a double reference with padding; and the row softmax. The parameterised suite
 * sets the process-wide kernel in SetUp and restores the process default in TearDown. Fixed seeds
 * make each random case repeatable, and shape violations are checked as fatal through death tests.
 */
#include "nlp/lexmora/vesk/nmt_decoder/offline_inference_util.h"

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "public/gemmlowp.h"

namespace nlp {
namespace nmt {
namespace {

// Bytes are uniform in [low, 255]. A low of 1 gives the all-nonzero left operand that
// lhs_restricted_range requires; a low of 0 gives the full byte range.
std::vector<uint8_t> RandomBytes(std::mt19937* rng, int64_t count, int low) {
  std::uniform_int_distribution<int> dist(low, 255);
  std::vector<uint8_t> out(count);
  for (auto& b : out) b = static_cast<uint8_t>(dist(*rng));
  return out;
}

// Uniform floats in [lo, hi), written through the flat row-major storage.
RowMatrixXf RandomMatrix(std::mt19937* rng, int rows, int cols, float lo, float hi) {
  std::uniform_real_distribution<float> dist(lo, hi);
  RowMatrixXf m(rows, cols);
  for (int i = 0; i < m.size(); ++i) m.data()[i] = dist(*rng);
  return m;
}

TEST(ActivationTest, ApproximationsArePinned) {
  // Close to the exact functions everywhere...
  for (float x = -20.0f; x <= 20.0f; x += 0.01f) {
    // The comparison runs in double, so the tolerance measures the approximation and not float
    // rounding of the reference. Past the clamps the loss stays under 5e-7, since tanh(9) and the
    // logistic of 18 are within about 3e-8 of their limits.
    EXPECT_NEAR(TanhApprox(x), std::tanh(static_cast<double>(x)), 5e-7) << x;
    EXPECT_NEAR(LogisticApprox(x), 1.0 / (1.0 + std::exp(-static_cast<double>(x))), 5e-7) << x;
  }
  // ...and fixed to these polynomials: the clamp points and exact values.
  EXPECT_EQ(TanhApprox(100.0f), TanhApprox(9.0f));
  // 8.5 lies inside the clamp at 9, yet the polynomial already rounds to exactly 1.0f there. At
  // the lower clamp the logistic is exactly 0.
  EXPECT_EQ(TanhApprox(8.5f), 1.0f);
  EXPECT_EQ(LogisticApprox(-18.0f), 0.0f);
  EXPECT_EQ(LogisticApprox(-100.0f), LogisticApprox(-18.0f));
  EXPECT_EQ(LogisticApprox(100.0f), 1.0f);
  EXPECT_EQ(TanhApprox(0.0f), 0.0f);
  EXPECT_EQ(LogisticApprox(0.0f), 0.5f);
  // These literals pin the outputs bit for bit. A change to the coefficients or to the order of
  // evaluation fails here even when results stay within the tolerance above.
  EXPECT_EQ(TanhApprox(0.5f), 0x1.d9353ep-2f);
  EXPECT_EQ(TanhApprox(-2.0f), -0x1.ed9506p-1f);
  EXPECT_EQ(LogisticApprox(1.0f), 0x1.764d5p-1f);
  EXPECT_EQ(LogisticApprox(-4.0f), 0x1.26afcp-6f);
}

// result[i + j*m] in int64 arithmetic.
std::vector<int64_t> NaiveProduct(int m, int n, int k, const std::vector<uint8_t>& lhs,
                                  int lhs_offset, const std::vector<uint8_t>& rhs,
                                  int rhs_offset, const int32_t* bias) {
  // Sums run in int64, so no term or total can wrap. lhs is read row-major (i*k + l), rhs
  // column-major (l + j*k), and the result is stored column-major as QuantizedMatMul stores it;
  // with m = 2, entry i = 1, j = 3 lands at index 7.
  std::vector<int64_t> out(static_cast<size_t>(m) * n);
  for (int i = 0; i < m; ++i) {
    for (int j = 0; j < n; ++j) {
      int64_t sum = bias != nullptr ? bias[i] : 0;
      for (int l = 0; l < k; ++l) {
        sum += static_cast<int64_t>(lhs[i * k + l] + lhs_offset) * (rhs[l + j * k] + rhs_offset);
      }
      out[i + j * m] = sum;
    }
  }
  return out;
}

// The x86-64 builds target an instruction set with gemmlowp's SSE4.1 kernel
// and ARM has NEON: the products must not fall back to the portable kernel
// there (the network runs two to three times more slowly on it).
TEST(QuantizedMatMulTest, BuildUsesAnOptimisedKernel) {
#if defined(__x86_64__) || defined(__aarch64__)
  const std::string name = QuantizedKernelName(QuantizedKernel::kBuildDefault);
  // rfind(prefix, 0) returns 0 only when the name starts with the prefix. The first check asserts
  // that the build kernel's name does not begin with "reference"; the second asserts that the
  // portable kernel's name does.
  EXPECT_NE(name.rfind("reference", 0), 0u) << name;
  EXPECT_EQ(QuantizedKernelName(QuantizedKernel::kPortable).rfind("reference", 0), 0u);
#else
  GTEST_SKIP() << "no optimised gemmlowp kernel for this processor";
#endif
}

// Each instance runs one kernel. kAvx2 is listed everywhere; off x86-64 it runs as kBuildDefault,
// so there that instance repeats the default.
class QuantizedMatMulKernelTest : public ::testing::TestWithParam<QuantizedKernel> {
 protected:
  void SetUp() override { SetQuantizedKernel(GetParam()); }
  // The kernel is process-wide. Without this reset, later tests would pack and multiply on
  // whichever kernel the last instance set.
  void TearDown() override { SetQuantizedKernel(DefaultQuantizedKernel()); }
};

INSTANTIATE_TEST_SUITE_P(Kernels, QuantizedMatMulKernelTest,
                         ::testing::Values(QuantizedKernel::kBuildDefault,
                                           QuantizedKernel::kPortable,
                                           QuantizedKernel::kAvx2));

TEST_P(QuantizedMatMulKernelTest, EqualsNaiveProductOverShapes) {
  std::mt19937 rng(1234);
  gemmlowp::GemmContext context;
  // 64 shapes, each with both ranges and with and without bias, give 256 products per kernel. 17
  // and 33 sit one past multiples of 16, the SSE4.1 depth step.
  const int sizes[] = {1, 3, 17, 33};
  for (int m : sizes) {
    for (int n : sizes) {
      for (int k : sizes) {
        for (bool restricted : {true, false}) {
          for (bool with_bias : {false, true}) {
            const auto lhs = RandomBytes(&rng, static_cast<int64_t>(m) * k, restricted ? 1 : 0);
            const auto rhs = RandomBytes(&rng, static_cast<int64_t>(k) * n, 0);
            // Offsets lie in [-255, 0]. With k at most 33 and bias within ±1,000,000, sums stay
            // far below 2^31 (33 * 255 * 255 is about 2.1 million).
            const int lhs_offset = -static_cast<int>(rng() % 256);
            const int rhs_offset = -static_cast<int>(rng() % 256);
            std::vector<int32_t> bias(m);
            for (auto& b : bias) b = static_cast<int32_t>(rng() % 2000001) - 1000000;
            const int32_t* bias_ptr = with_bias ? bias.data() : nullptr;
            // The 12345 fill exposes any entry the product leaves unwritten.
            std::vector<int32_t> result(static_cast<size_t>(m) * n, 12345);
            QuantizedMatMul(m, n, k, lhs.data(), lhs_offset, rhs.data(), rhs_offset, bias_ptr,
                            restricted, &context, result.data());
            const auto want =
                NaiveProduct(m, n, k, lhs, lhs_offset, rhs, rhs_offset, bias_ptr);
            for (size_t i = 0; i < want.size(); ++i) {
              ASSERT_EQ(result[i], want[i]) << m << "x" << n << "x" << k << " restricted "
                                            << restricted << " bias " << with_bias;
            }
          }
        }
      }
    }
  }
}

TEST_P(QuantizedMatMulKernelTest, ZeroPointWeightsGiveTheBias) {
  std::mt19937 rng(7);
  gemmlowp::GemmContext context;
  const int m = 5, n = 4, k = 9;
  // Bytes of 77 with lhs_offset -77 make every left factor zero whatever rhs holds. Each entry is
  // then exactly its row's bias, including ±2^30, which shows the bias is added as it is.
  const std::vector<uint8_t> lhs(m * k, 77);
  const auto rhs = RandomBytes(&rng, k * n, 0);
  const std::vector<int32_t> bias = {-3, 0, 9, 1 << 30, -(1 << 30)};
  std::vector<int32_t> result(m * n);
  QuantizedMatMul(m, n, k, lhs.data(), -77, rhs.data(), -13, bias.data(), true, &context,
                  result.data());
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < m; ++i) EXPECT_EQ(result[i + j * m], bias[i]);
  }
  // With no bias and the unrestricted range, every entry must be 0.
  QuantizedMatMul(m, n, k, lhs.data(), -77, rhs.data(), -13, nullptr, false, &context,
                  result.data());
  for (int32_t r : result) EXPECT_EQ(r, 0);
}

// The product with a packed left operand gives the plain product's
// integers: sizes that fill no whole kernel block (the SSE4.1 kernel takes
// 12 rows, 4 columns and depth in steps of 16), one column and several, both
// left ranges, with and without bias, the shapes gemmlowp computes
// transposed (fewer rows than columns), a context with several threads and
// one with a smaller cache (other blocks for the deeper shapes).
TEST_P(QuantizedMatMulKernelTest, PackedOperandGivesThePlainProduct) {
  struct Shape {
    int m, n, k;
  };
  // {12, 1, 16} fills exactly one SSE4.1 block and {13, 1, 17} spills one row and one depth step
  // past it. {3, 7, 5} has fewer rows than columns, which sends the packed product down the plain
  // path.
  const Shape shapes[] = {{1, 1, 1},     {12, 1, 16},   {13, 1, 17},  {37, 1, 33},
                          {256, 1, 64},  {266, 1, 64},  {255, 5, 190}, {100, 16, 129},
                          {1000, 4, 300}, {13, 13, 31}, {3, 7, 5},    {40, 17, 48}};
  std::mt19937 rng(99);
  gemmlowp::GemmContext context;
  gemmlowp::GemmContext threaded;
  threaded.set_max_num_threads(2);
  gemmlowp::GemmContext small_cache;
  // Two threads share the read-only packed operand. The 4096-byte L1 blocks the deeper shapes
  // otherwise than they were packed, so those products take the plain fallback.
  small_cache.set_l1_bytes_to_use(4096);
  for (const Shape& s : shapes) {
    for (bool restricted : {true, false}) {
      const auto lhs = RandomBytes(&rng, static_cast<int64_t>(s.m) * s.k, restricted ? 1 : 0);
      // Packing happens once per operand and is reused across offsets, bias and all three
      // contexts, since those are arguments of the product, not of the packing.
      const PackedQuantizedMatrix packed(lhs.data(), s.m, s.k);
      ASSERT_EQ(packed.rows(), s.m);
      ASSERT_EQ(packed.cols(), s.k);
      // Padding to kernel blocks only adds to the packed copy, so it holds at least one byte per
      // operand byte.
      EXPECT_GE(packed.packed_bytes(), int64_t{s.m} * s.k);
      for (bool with_bias : {false, true}) {
        const auto rhs = RandomBytes(&rng, static_cast<int64_t>(s.k) * s.n, 0);
        const int lhs_offset = -static_cast<int>(rng() % 256);
        const int rhs_offset = -static_cast<int>(rng() % 256);
        std::vector<int32_t> bias(s.m);
        for (auto& b : bias) b = static_cast<int32_t>(rng() % 2000001) - 1000000;
        const int32_t* bias_ptr = with_bias ? bias.data() : nullptr;
        const size_t size = static_cast<size_t>(s.m) * s.n;
        std::vector<int32_t> want(size, 12345);
        // The reference here is the plain product on the default context, which the suite above
        // checks against NaiveProduct.
        QuantizedMatMul(s.m, s.n, s.k, lhs.data(), lhs_offset, rhs.data(), rhs_offset, bias_ptr,
                        restricted, &context, want.data());
        for (gemmlowp::GemmContext* ctx : {&context, &threaded, &small_cache}) {
          // This sentinel differs from want's, so an unwritten entry cannot match by chance.
          std::vector<int32_t> got(size, -12345);
          QuantizedMatMul(packed, s.n, lhs_offset, rhs.data(), rhs_offset, bias_ptr, restricted,
                          ctx, got.data());
          ASSERT_EQ(got, want) << s.m << "x" << s.n << "x" << s.k << " restricted "
                               << restricted << " bias " << with_bias << " threads "
                               << ctx->max_num_threads() << " L1 " << ctx->l1_bytes_to_use();
        }
      }
    }
  }
}

// Both products at the ends of the byte and offset ranges: bytes 0 and 255
// only, offsets of either sign up to 255, odd depths and depths off the
// kernels' steps, rows off the 12- and 24-row blocks and columns off the
// 4-column tiles.
TEST_P(QuantizedMatMulKernelTest, ExtremeBytesAndOffsetsGiveTheNaiveProduct) {
  std::mt19937 rng(5);
  gemmlowp::GemmContext context;
  const auto extreme_bytes = [&rng](int64_t count) {
    std::vector<uint8_t> out(count);
    // Each byte is 0 or 255 with even odds, taken from the low bit of rng().
    for (auto& b : out) b = rng() % 2 == 0 ? 0 : 255;
    return out;
  };
  const int m = 27, n = 7;
  // Depths 1 and 2 are far below any step, 191 is one short of 192, and 192 is a multiple of both
  // 16 and 32.
  for (int k : {1, 2, 191, 192}) {
    // The operand contains zeros, so both products below pass lhs_restricted_range false.
    const auto lhs = extreme_bytes(int64_t{m} * k);
    const PackedQuantizedMatrix packed(lhs.data(), m, k);
    // The largest term is (255 + 255) * (255 + 255) = 260,100. At k = 192 a sum reaches at most
    // about 49.9 million plus the bias, well inside int32.
    for (int lhs_offset : {-255, 0, 255}) {
      for (int rhs_offset : {-255, 255}) {
        const auto rhs = extreme_bytes(int64_t{k} * n);
        std::vector<int32_t> bias(m);
        for (auto& b : bias) b = static_cast<int32_t>(rng() % 2000001) - 1000000;
        const auto want = NaiveProduct(m, n, k, lhs, lhs_offset, rhs, rhs_offset, bias.data());
        std::vector<int32_t> plain(m * n, 12345);
        QuantizedMatMul(m, n, k, lhs.data(), lhs_offset, rhs.data(), rhs_offset, bias.data(),
                        false, &context, plain.data());
        std::vector<int32_t> with_packed(m * n, -12345);
        QuantizedMatMul(packed, n, lhs_offset, rhs.data(), rhs_offset, bias.data(), false,
                        &context, with_packed.data());
        for (size_t i = 0; i < want.size(); ++i) {
          ASSERT_EQ(plain[i], want[i]) << "k " << k << " offsets " << lhs_offset << " "
                                       << rhs_offset << " at " << i;
          ASSERT_EQ(with_packed[i], want[i]) << "k " << k << " offsets " << lhs_offset << " "
                                             << rhs_offset << " at " << i;
        }
      }
    }
  }
}

// Where the processor has AVX2 the process starts on gemmlowp's AVX2
// kernel, and operands are packed in its layout (24-row blocks, depth in
// steps of 32) rather than the build kernel's (12 rows, steps of 16).
TEST(QuantizedMatMulTest, Avx2KernelIsGemmlowpsWhereTheProcessorHasIt) {
#if defined(__x86_64__)
  // The AVX2 kernel is only expected as the default where the processor reports both AVX2 and FMA;
  // otherwise the check is skipped.
  if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("fma")) {
    GTEST_SKIP() << "the processor has no AVX2";
  }
  EXPECT_EQ(DefaultQuantizedKernel(), QuantizedKernel::kAvx2);
  const std::string name = QuantizedKernelName(QuantizedKernel::kAvx2);
  EXPECT_EQ(name.rfind("AVX", 0), 0u) << name;
  const std::vector<uint8_t> lhs(25 * 16, 1);
  // The kernel in force at construction decides the packed layout. It is switched before each
  // packing and reset to the process default afterwards.
  SetQuantizedKernel(QuantizedKernel::kAvx2);
  const PackedQuantizedMatrix avx2(lhs.data(), 25, 16);
  SetQuantizedKernel(QuantizedKernel::kBuildDefault);
  const PackedQuantizedMatrix build(lhs.data(), 25, 16);
  SetQuantizedKernel(DefaultQuantizedKernel());
  // For AVX2, 25 rows round up to 48 (two 24-row blocks) and depth 16 to one 32 step, plus 4 bytes
  // per row: 48 * 36 = 1728. For the build kernel, 25 rows round up to 36 (three 12-row blocks)
  // and depth 16 is one step: 36 * 20 = 720.
  EXPECT_EQ(avx2.packed_bytes(), 48 * (32 + 4));
  EXPECT_EQ(build.packed_bytes(), 36 * (16 + 4));
#else
  GTEST_SKIP() << "no AVX2 copy off x86-64";
#endif
}

TEST(GatherTest, CopiesRowsAndRejectsOutsideIds) {
  RowMatrixXi table(3, 2);
  table << 1, 2, 3, 4, 5, 6;
  RowMatrixXi dest;
  // Ids may repeat and come in any order; each names one dest row.
  ASSERT_TRUE(Gather(table, {2, 0, 2}, &dest));
  RowMatrixXi want(3, 2);
  want << 5, 6, 1, 2, 5, 6;
  EXPECT_EQ(dest, want);
  // An empty id list leaves a 0 x 2 dest, keeping the table's column count.
  ASSERT_TRUE(Gather(table, {}, &dest));
  EXPECT_EQ(dest.rows(), 0);
  EXPECT_EQ(dest.cols(), 2);
  // Id 3 fails after row 0 was copied, and that copy stays.
  EXPECT_FALSE(Gather(table, {0, 3}, &dest));
  EXPECT_EQ(dest.row(0), table.row(0));
  // Negative ids count as outside too.
  EXPECT_FALSE(Gather(table, {-1}, &dest));
  // A null dest is a fatal check, not a false return.
  EXPECT_DEATH(Gather(table, {0}, nullptr), "'dest' Must be non-null");
}

// A double reference of one cell step fed the same quantised inputs.
struct CellReference {
  // Pre-activation sums for each row and gate unit are kept in int64 so they can be compared
  // exactly with the cell's int32 buffer.
  std::vector<int64_t> preact;  // B x 4N
  RowMatrixXf m, c;             // in double, stored as float only for shape
  Eigen::MatrixXd md, cd;
};

// Quantises each row's concatenation of the inputs and prev_m with parameters from the clamp range
// alone, then sums integer products per gate unit. Gates are computed in double with exact tanh
// and logistic: [0, N) candidate, [N, 2N) input, [2N, 3N) forget, [3N, 4N) output. Then c =
// clip(clip(candidate * input) + clip(prev_c * forget)) and m = clip(output * c).
CellReference ReferenceStep(const std::vector<uint8_t>& w, int n, int k, uint8_t w_zp,
                            float w_scale, const std::vector<const RowMatrixXf*>& inputs,
                            const RowMatrixXf& prev_m, const RowMatrixXf& prev_c,
                            const RowMatrixXi* additive, const VectorXf* paddings,
                            float clamp_min, float clamp_max) {
  const int batch = static_cast<int>(prev_m.rows());
  uint8_t x_zp;
  float x_scale;
  ComputeQuantParams(clamp_min, clamp_max, false, &x_zp, &x_scale);
  CellReference ref;
  ref.preact.assign(static_cast<size_t>(batch) * 4 * n, 0);
  ref.md.resize(batch, n);
  ref.cd.resize(batch, n);
  const auto clip = [&](double x) {
    return std::max<double>(clamp_min, std::min<double>(clamp_max, x));
  };
  for (int b = 0; b < batch; ++b) {
    std::vector<float> x;
    for (const RowMatrixXf* in : inputs) {
      // Each input contributes n columns, so the reference assumes inputs as wide as the state.
      for (int j = 0; j < n; ++j) x.push_back((*in)(b, j));
    }
    for (int j = 0; j < n; ++j) x.push_back(prev_m(b, j));
    std::vector<uint8_t> qx(x.size());
    QuantizeValues(x.data(), static_cast<int>(x.size()), x_zp, x_scale, 0, qx.data());
    std::vector<double> gate(4 * n);
    for (int u = 0; u < 4 * n; ++u) {
      int64_t sum = additive != nullptr ? (*additive)(b, u) : 0;
      for (int l = 0; l < k; ++l) {
        // Each term is (weight - zero point) * (activation - zero point); the accumulator stands
        // for the product divided by x_scale * w_scale.
        sum += static_cast<int64_t>(w[u * k + l] - w_zp) * (qx[l] - x_zp);
      }
      ref.preact[b * 4 * n + u] = sum;
      const double g = static_cast<double>(sum) * (static_cast<double>(x_scale) * w_scale);
      gate[u] = u < n ? std::tanh(g) : 1.0 / (1.0 + std::exp(-g));
    }
    for (int j = 0; j < n; ++j) {
      const double c = clip(clip(gate[j] * gate[n + j]) + clip(prev_c(b, j) * gate[2 * n + j]));
      ref.cd(b, j) = c;
      ref.md(b, j) = clip(gate[3 * n + j] * c);
    }
    // Only a padding of exactly 1.0 restores the previous state, and the restored row may lie
    // outside the clamp range.
    if (paddings != nullptr && (*paddings)(b) == 1.0f) {
      ref.cd.row(b) = prev_c.row(b).cast<double>();
      ref.md.row(b) = prev_m.row(b).cast<double>();
    }
  }
  return ref;
}

TEST(QuantizedLstmCellTest, MatchesReferenceForEveryInputLayout) {
  std::mt19937 rng(99);
  gemmlowp::GemmContext context;
  const int n = 5, batch = 3;
  const float clamp_min = -1.5f, clamp_max = 2.0f;
  for (int num_inputs = 0; num_inputs <= 2; ++num_inputs) {
    for (bool with_additive : {false, true}) {
      const int k = (num_inputs + 1) * n;
      // Weights start at 1 because the cell is built with the restricted range.
      const auto w = RandomBytes(&rng, static_cast<int64_t>(4 * n) * k, 1);
      const uint8_t w_zp = 120;
      const float w_scale = 0.03f;
      // K = (inputs + 1) * n gives 5, 10 or 15 columns for zero, one or two inputs.
      const QuantizedLstmCell cell(w.data(), k, 4 * n, w_zp, w_scale, true);
      const RowMatrixXf in1 = RandomMatrix(&rng, batch, n, -2, 2);
      const RowMatrixXf in2 = RandomMatrix(&rng, batch, n, -2, 2);
      // The previous state reaches beyond the clamp range in places.
      const RowMatrixXf prev_m = RandomMatrix(&rng, batch, n, -3, 3);
      const RowMatrixXf prev_c = RandomMatrix(&rng, batch, n, -3, 3);
      RowMatrixXi additive(batch, 4 * n);
      for (int i = 0; i < additive.size(); ++i) {
        additive.data()[i] = static_cast<int32_t>(rng() % 20001) - 10000;
      }
      VectorXf paddings(batch);
      // Row 0 is unpadded and row 1 padded. Row 2 at 0.5 is not padding, since only exactly 1.0
      // counts.
      paddings << 0.0f, 1.0f, 0.5f;
      std::vector<const RowMatrixXf*> inputs;
      if (num_inputs >= 1) inputs.push_back(&in1);
      if (num_inputs >= 2) inputs.push_back(&in2);

      // Scratch is sized at the documented minimums: B*K bytes, B*4N ints and B*max(K, 4N) floats.
      std::vector<uint8_t> quant(batch * k);
      std::vector<int32_t> ints(batch * 4 * n);
      std::vector<float> floats(batch * std::max(k, 4 * n));
      RowMatrixXf m_out, c_out;
      cell.Step(num_inputs >= 1 ? &in1 : nullptr, num_inputs >= 2 ? &in2 : nullptr, prev_m,
                prev_c, with_additive ? &additive : nullptr, &paddings, clamp_min, clamp_max,
                &m_out, &c_out, quant.data(), ints.data(), floats.data(), &context);
      const CellReference ref =
          ReferenceStep(w, n, k, w_zp, w_scale, inputs, prev_m, prev_c,
                        with_additive ? &additive : nullptr, &paddings, clamp_min, clamp_max);
      // After Step the int scratch holds the B x 4N pre-activations, including the additive input.
      // They must equal the reference sums exactly.
      for (size_t i = 0; i < ints.size(); ++i) ASSERT_EQ(ints[i], ref.preact[i]) << i;
      ASSERT_EQ(m_out.rows(), batch);
      ASSERT_EQ(m_out.cols(), n);
      for (int b = 0; b < batch; ++b) {
        for (int j = 0; j < n; ++j) {
          // The 1e-6 tolerance absorbs the gap between the approximate gates and the reference's
          // exact ones.
          EXPECT_NEAR(c_out(b, j), ref.cd(b, j), 1e-6) << num_inputs << " " << b << " " << j;
          EXPECT_NEAR(m_out(b, j), ref.md(b, j), 1e-6) << num_inputs << " " << b << " " << j;
        }
      }
      // The padded row is the previous state verbatim, even outside the range.
      EXPECT_EQ(m_out.row(1), prev_m.row(1));
      EXPECT_EQ(c_out.row(1), prev_c.row(1));
      // Row 2's padding of 0.5 is not 1.0, so that row is updated.
      EXPECT_NE(m_out.row(2), prev_m.row(2));
    }
  }
}

TEST(QuantizedLstmCellTest, ZeroPointWeightsHalveTheCell) {
  gemmlowp::GemmContext context;
  const int n = 3, batch = 2;
  // Every weight equals the zero point 200, so each pre-activation is 0: the candidate is tanh(0)
  // = 0 and the other gates are 0.5. Then c = clip(0.5 * prev_c); prev_c 4.0 gives 2.0, clipped to
  // 1.0, and m = 0.5.
  const std::vector<uint8_t> w(4 * n * n, 200);
  // K = n, so the only input is prev_m.
  const QuantizedLstmCell cell(w.data(), n, 4 * n, 200, 0.1f, true);
  RowMatrixXf prev_m = RowMatrixXf::Constant(batch, n, 0.7f);
  RowMatrixXf prev_c(batch, n);
  prev_c << 1.0f, -1.0f, 0.25f, 4.0f, -4.0f, 0.0f;
  std::vector<uint8_t> quant(batch * n);
  std::vector<int32_t> ints(batch * 4 * n);
  std::vector<float> floats(batch * 4 * n);
  RowMatrixXf m_out, c_out;
  cell.Step(nullptr, nullptr, prev_m, prev_c, nullptr, nullptr, -1.0f, 1.0f, &m_out, &c_out,
            quant.data(), ints.data(), floats.data(), &context);
  for (int b = 0; b < batch; ++b) {
    for (int j = 0; j < n; ++j) {
      const float want_c = std::max(-1.0f, std::min(1.0f, 0.5f * prev_c(b, j)));
      EXPECT_FLOAT_EQ(c_out(b, j), want_c);
      EXPECT_FLOAT_EQ(m_out(b, j), 0.5f * want_c);
    }
  }
}

TEST(QuantizedLstmCellTest, ShapeChecksAreFatal) {
  gemmlowp::GemmContext context;
  const int n = 2;
  const std::vector<uint8_t> w(4 * n * 2 * n, 1);
  // K = 2n = 4 fits exactly one n-wide input plus the n-wide state.
  const QuantizedLstmCell cell(w.data(), 2 * n, 4 * n, 1, 0.1f, true);
  const RowMatrixXf state = RowMatrixXf::Zero(1, n);
  std::vector<uint8_t> quant(3 * n);
  std::vector<int32_t> ints(4 * n);
  std::vector<float> floats(4 * n);
  RowMatrixXf m_out, c_out;
  // This call fits and must pass, so the death below comes from the second input alone.
  cell.Step(&state, nullptr, state, state, nullptr, nullptr, -1, 1, &m_out, &c_out,
            quant.data(), ints.data(), floats.data(), &context);
  // Two inputs give 3n = 6 columns against 4, a fatal check.
  EXPECT_DEATH(cell.Step(&state, &state, state, state, nullptr, nullptr, -1, 1, &m_out, &c_out,
                         quant.data(), ints.data(), floats.data(), &context),
               "quant_w_trans_.cols\\(\\) == input_dim \\+ state_dim_");
  // Six gate units cannot split into four gates; the constructor dies.
  EXPECT_DEATH(QuantizedLstmCell(w.data(), 2, 6, 1, 0.1f, true), "w_cols % 4 == 0");
}

// probs and context of one query per sentence, in double.
void ReferenceAttend(const AdditiveAttention& att, const RowMatrixXf& memory,
                     const std::vector<int>& lengths, int src_len, const RowMatrixXf& queries,
                     Eigen::MatrixXd* probs, Eigen::MatrixXd* context) {
  // Reads memory in the values layout (row b*src_len + t) and scores only the first lengths[b]
  // positions; the rest keep zero from setZero. A length-0 sentence gets uniform weights 1/src_len
  // and the mean of all its positions as context, which is what Attend must give when every
  // position is padded.
  const int batch = static_cast<int>(lengths.size());
  const int n = static_cast<int>(memory.cols());
  const Eigen::MatrixXd u = att.u().cast<double>(), w = att.w().cast<double>();
  const Eigen::VectorXd v = att.v().cast<double>();
  probs->setZero(batch, src_len);
  context->setZero(batch, n);
  for (int b = 0; b < batch; ++b) {
    const Eigen::RowVectorXd pq = queries.row(b).cast<double>() * w;
    std::vector<double> score(src_len);
    // Subtracting the largest score before exp keeps every exponent at or below zero.
    double max = -1e300;
    if (lengths[b] == 0) {  // every position padded: uniform
      probs->row(b).setConstant(1.0 / src_len);
      for (int t = 0; t < src_len; ++t) {
        context->row(b) += memory.row(b * src_len + t).cast<double>() / src_len;
      }
      continue;
    }
    const int real = lengths[b];
    for (int t = 0; t < real; ++t) {
      const Eigen::RowVectorXd key = memory.row(b * src_len + t).cast<double>() * u;
      score[t] = (key + pq).array().tanh().matrix().dot(v);
      max = std::max(max, score[t]);
    }
    double sum = 0;
    for (int t = 0; t < real; ++t) sum += std::exp(score[t] - max);
    for (int t = 0; t < real; ++t) {
      (*probs)(b, t) = std::exp(score[t] - max) / sum;
      context->row(b) += (*probs)(b, t) * memory.row(b * src_len + t).cast<double>();
    }
  }
}

TEST(AdditiveAttentionTest, MatchesReferenceWithPadding) {
  std::mt19937 rng(5);
  const int n = 4, src_len = 5;
  // Lengths 3 and 5, and an all-padded sentence (length 0).
  const std::vector<int> lengths = {3, 5, 0};
  const int batch = static_cast<int>(lengths.size());
  const AdditiveAttention att(RandomMatrix(&rng, n, n, -1, 1), RandomMatrix(&rng, n, n, -1, 1),
                              RandomMatrix(&rng, n, 1, -2, 2));
  const RowMatrixXf values = RandomMatrix(&rng, batch * src_len, n, -1, 1);
  // Attend takes keys position-major (row t*B + b) but values sentence-major (row b*T + t). The
  // memory is therefore transposed for ComputeKeys, while values keep the reference's order.
  RowMatrixXf position_major(src_len * batch, n);
  RowMatrixXf paddings(src_len, batch);
  for (int t = 0; t < src_len; ++t) {
    for (int b = 0; b < batch; ++b) {
      position_major.row(t * batch + b) = values.row(b * src_len + t);
      // A padding of 1.0 marks positions at or beyond the sentence's length.
      paddings(t, b) = t >= lengths[b] ? 1.0f : 0.0f;
    }
  }
  RowMatrixXf keys;
  att.ComputeKeys(position_major, &keys);
  const RowMatrixXf queries = RandomMatrix(&rng, batch, n, -1, 1);
  // With Q = 1 this is 3 * (4 * 6 + 2 * 5) = 102 floats, the documented minimum.
  std::vector<float> scratch(batch * (n * (src_len + 1) + 2 * src_len));
  RowMatrixXf context, probs;
  att.Attend(keys, values, queries, paddings, &context, &probs, scratch.data());

  Eigen::MatrixXd want_probs, want_context;
  ReferenceAttend(att, values, lengths, src_len, queries, &want_probs, &want_context);
  ASSERT_EQ(probs.rows(), batch);
  ASSERT_EQ(probs.cols(), src_len);
  for (int b = 0; b < batch; ++b) {
    // The 1e-5 tolerance absorbs float arithmetic and TanhApprox against the double reference.
    for (int t = 0; t < src_len; ++t) EXPECT_NEAR(probs(b, t), want_probs(b, t), 1e-5);
    for (int j = 0; j < n; ++j) EXPECT_NEAR(context(b, j), want_context(b, j), 1e-5);
  }
  // Masked positions must get exactly zero, not merely small values.
  EXPECT_EQ(probs(0, 3), 0.0f);
  EXPECT_EQ(probs(0, 4), 0.0f);
  for (int t = 0; t < src_len; ++t) EXPECT_FLOAT_EQ(probs(2, t), 1.0f / src_len);

  // A zero score vector gives equal scores: uniform over unpadded positions.
  const AdditiveAttention flat(att.u(), att.w(), VectorXf::Zero(n));
  flat.Attend(keys, values, queries, paddings, &context, &probs, scratch.data());
  // Equal scores give 1/3 for each of sentence 0's three real positions and 1/5 for each of
  // sentence 1's five.
  for (int t = 0; t < 3; ++t) EXPECT_FLOAT_EQ(probs(0, t), 1.0f / 3);
  for (int t = 0; t < src_len; ++t) EXPECT_FLOAT_EQ(probs(1, t), 1.0f / src_len);

  const RowMatrixXf three_queries = RandomMatrix(&rng, 3, n, -1, 1);
  const RowMatrixXf two_paddings = RowMatrixXf::Zero(src_len, 2);
  // The batch size comes from the paddings' columns, 2 here. Three queries are not a multiple of
  // 2, a fatal check.
  EXPECT_DEATH(att.Attend(keys, values, three_queries, two_paddings, &context, &probs,
                          scratch.data()),
               "queries.rows\\(\\) % batch_size == 0");
}

TEST(SoftmaxTest, Rows) {
  RowMatrixXf logits(2, 4);
  // Row 0 is constant; row 1 has one logit far above the rest.
  logits << 3, 3, 3, 3, 0, 100, 0, 0;
  RowMatrixXf probs;
  Softmax(logits, &probs);
  for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(probs(0, c), 0.25f);
  EXPECT_FLOAT_EQ(probs(1, 1), 1.0f);
  // exp(-100) is about 3.7e-44, subnormal as a float. The bound only asks that it be negligible,
  // so 0 also passes, and probs(1, 1) rounds to exactly 1.
  EXPECT_LT(probs(1, 0), 1e-40f);
  // A null probs is a fatal check.
  EXPECT_DEATH(Softmax(logits, nullptr), "'probs' Must be non-null");
}

}  // namespace
}  // namespace nmt
}  // namespace nlp
