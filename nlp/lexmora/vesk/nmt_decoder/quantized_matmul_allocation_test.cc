// The 8-bit products and the packed operand under a failing aligned
// allocation (the one gemmlowp's allocator storage comes from): the failure
// is a std::bad_alloc the caller can catch, never the end of the process,
// and the context computes correctly afterwards. In debug builds the
// products also assert that gemmlowp's own Commit never allocates.
#include <dlfcn.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <new>
#include <random>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "nlp/lexmora/vesk/nmt_decoder/offline_inference_util.h"
#include "public/gemmlowp.h"

namespace {

std::atomic<bool> fail_aligned_allocations{false};
std::atomic<int> aligned_allocations{0};

}  // namespace

// Replaces the C library's (or the sanitizer's) posix_memalign for this
// program: fails while armed, else forwards to the next definition.
extern "C" int posix_memalign(void** memptr, size_t alignment, size_t size) {
  using Function = int (*)(void**, size_t, size_t);
  static const Function next = reinterpret_cast<Function>(dlsym(RTLD_NEXT, "posix_memalign"));
  aligned_allocations.fetch_add(1);
  if (fail_aligned_allocations.load()) return ENOMEM;
  return next(memptr, alignment, size);
}

namespace nlp {
namespace nmt {
namespace {

class FailingAlignedAllocations {
 public:
  FailingAlignedAllocations() { fail_aligned_allocations = true; }
  ~FailingAlignedAllocations() { fail_aligned_allocations = false; }
};

std::vector<uint8_t> RandomBytes(std::mt19937* rng, size_t count) {
  std::vector<uint8_t> bytes(count);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(1 + (*rng)() % 255);
  return bytes;
}

std::vector<int32_t> NaiveProduct(int m, int n, int k, const std::vector<uint8_t>& lhs,
                                  int lhs_offset, const std::vector<uint8_t>& rhs,
                                  int rhs_offset) {
  std::vector<int32_t> result(static_cast<size_t>(m) * n);
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < m; ++i) {
      int32_t sum = 0;
      for (int l = 0; l < k; ++l) {
        sum += (lhs[static_cast<size_t>(i) * k + l] + lhs_offset) *
               (rhs[static_cast<size_t>(j) * k + l] + rhs_offset);
      }
      result[i + static_cast<size_t>(j) * m] = sum;
    }
  }
  return result;
}

class QuantizedMatMulAllocationTest : public ::testing::TestWithParam<QuantizedKernel> {
 protected:
  void SetUp() override {
    if (GetParam() == QuantizedKernel::kAvx2 &&
        DefaultQuantizedKernel() != QuantizedKernel::kAvx2) {
      GTEST_SKIP() << "no AVX2 on this processor";
    }
    SetQuantizedKernel(GetParam());
  }
  void TearDown() override { SetQuantizedKernel(DefaultQuantizedKernel()); }
};

// Runs body on a thread of its own: the AVX2 kernel keeps a context per
// thread, which must start empty for a first product to allocate.
template <typename Body>
void OnFreshThread(const Body& body) {
  std::thread(body).join();
}

struct Shape {
  int m, n, k;
};
// Both orientations (gemmlowp computes a result with fewer rows than
// columns transposed), one column (the decoder's step) and several.
const Shape kShapes[] = {{64, 1, 48}, {37, 5, 33}, {5, 37, 33}, {200, 16, 129}};

TEST_P(QuantizedMatMulAllocationTest, PlainProductThrowsThenComputesOnTheSameContext) {
  std::mt19937 rng(7);
  for (const Shape& s : kShapes) OnFreshThread([&] {
    const auto lhs = RandomBytes(&rng, static_cast<size_t>(s.m) * s.k);
    const auto rhs = RandomBytes(&rng, static_cast<size_t>(s.k) * s.n);
    gemmlowp::GemmContext context;
    std::vector<int32_t> result(static_cast<size_t>(s.m) * s.n);
    {
      FailingAlignedAllocations failing;
      EXPECT_THROW(QuantizedMatMul(s.m, s.n, s.k, lhs.data(), -3, rhs.data(), -5, nullptr,
                                   true, &context, result.data()),
                   std::bad_alloc)
          << s.m << "x" << s.n << "x" << s.k;
    }
    QuantizedMatMul(s.m, s.n, s.k, lhs.data(), -3, rhs.data(), -5, nullptr, true, &context,
                    result.data());
    EXPECT_EQ(result, NaiveProduct(s.m, s.n, s.k, lhs, -3, rhs, -5));
    // The storage now suffices: the same product allocates nothing.
    aligned_allocations = 0;
    {
      FailingAlignedAllocations failing;
      QuantizedMatMul(s.m, s.n, s.k, lhs.data(), -3, rhs.data(), -5, nullptr, true, &context,
                      result.data());
    }
    EXPECT_EQ(aligned_allocations.load(), 0);
    EXPECT_EQ(result, NaiveProduct(s.m, s.n, s.k, lhs, -3, rhs, -5));
  });
}

TEST_P(QuantizedMatMulAllocationTest, PackedOperandAndPackedProductThrowThenCompute) {
  std::mt19937 rng(8);
  for (const Shape& s : kShapes) OnFreshThread([&] {
    const auto lhs = RandomBytes(&rng, static_cast<size_t>(s.m) * s.k);
    const auto rhs = RandomBytes(&rng, static_cast<size_t>(s.k) * s.n);
    const PackedQuantizedMatrix packed(lhs.data(), s.m, s.k);
    if (packed.packed_bytes() > 0) {
      FailingAlignedAllocations failing;
      EXPECT_THROW(PackedQuantizedMatrix(lhs.data(), s.m, s.k), std::bad_alloc);
    }
    gemmlowp::GemmContext context;
    std::vector<int32_t> result(static_cast<size_t>(s.m) * s.n);
    {
      FailingAlignedAllocations failing;
      EXPECT_THROW(QuantizedMatMul(packed, s.n, -3, rhs.data(), -5, nullptr, true, &context,
                                   result.data()),
                   std::bad_alloc);
    }
    QuantizedMatMul(packed, s.n, -3, rhs.data(), -5, nullptr, true, &context, result.data());
    EXPECT_EQ(result, NaiveProduct(s.m, s.n, s.k, lhs, -3, rhs, -5))
        << s.m << "x" << s.n << "x" << s.k;
  });
}

INSTANTIATE_TEST_SUITE_P(Kernels, QuantizedMatMulAllocationTest,
                         ::testing::Values(QuantizedKernel::kBuildDefault,
                                           QuantizedKernel::kPortable, QuantizedKernel::kAvx2));

}  // namespace
}  // namespace nmt
}  // namespace nlp
