#include "nlp/tovi/components/common/mobile/scaled-rows.h"

#include <cmath>
#include <vector>

#include "gtest/gtest.h"

namespace nlp_tovi {
namespace mobile {
namespace {

using scaled_rows_internal::Copy;

constexpr Copy kCopies[] = {Copy::kPortable, Copy::kAvx2, Copy::kAvx512};

// Rows of a pseudo-random matrix and the plain double sums they must give.
struct Rows {
  int count;
  int cols;
  std::vector<std::vector<float>> values;
  Rows(int count, int cols) : count(count), cols(cols), values(count, std::vector<float>(cols)) {
    for (int k = 0; k < count; ++k) {
      for (int c = 0; c < cols; ++c) values[k][c] = std::sin(0.37f * (k * cols + c));
    }
  }
};

float Scale(int token, int k) { return 0.5f - 0.125f * k + 0.25f * token; }
float Start(int token, int c) { return 0.25f * c - token; }

void ExpectSum(const Rows& rows, const std::vector<float>& scales, float start, float got,
               int c) {
  double expected = start;
  for (int k = 0; k < rows.count; ++k) expected += double{scales[k]} * rows.values[k][c];
  EXPECT_NEAR(expected, got, 1e-5 * (1.0 + std::fabs(expected))) << "column " << c;
}

// Column counts below, at and past the register blocks and the panel (the
// tail columns take the scalar loop), row counts from none up, tokens with
// no rows beside tokens with many, on every copy this processor runs.
TEST(AddScaledRowsTest, PerTokenMatchesAPlainSumForEveryShape) {
  for (Copy copy : kCopies) {
    if (!scaled_rows_internal::Runs(copy)) continue;
    for (const int cols : {1, 2, 15, 32, 63, 64, 65, 256, 300}) {
      for (const int count : {0, 1, 5, 33}) {
        SCOPED_TRACE(::testing::Message() << "copy " << static_cast<int>(copy) << " cols " << cols
                                        << " count " << count);
        const Rows rows(count, cols);
        // Token 0 has every row, token 1 none, token 2 the first half.
        std::vector<const float*> pointers;
        std::vector<float> scales;
        const int counts[3] = {count, 0, count / 2};
        std::vector<int> begins = {0};
        for (int t = 0; t < 3; ++t) {
          for (int k = 0; k < counts[t]; ++k) {
            pointers.push_back(rows.values[k].data());
            scales.push_back(Scale(t, k));
          }
          begins.push_back(static_cast<int>(pointers.size()));
        }
        std::vector<float> out(3 * cols);
        for (int t = 0; t < 3; ++t) {
          for (int c = 0; c < cols; ++c) out[t * cols + c] = Start(t, c);
        }
        scaled_rows_internal::AddScaledRowsPerToken(copy, pointers.data(), scales.data(),
                                                    begins.data(), 3, cols, out.data());
        for (int t = 0; t < 3; ++t) {
          const Rows some(counts[t], cols);
          std::vector<float> token_scales;
          for (int k = 0; k < counts[t]; ++k) token_scales.push_back(Scale(t, k));
          for (int c = 0; c < cols; ++c) ExpectSum(some, token_scales, Start(t, c), out[t * cols + c], c);
        }
      }
    }
  }
}

// Two groups sharing rows, read row-major and packed a panel at a time; a
// group's token with zero scales keeps its output; output rows in any order.
TEST(AddScaledRowsTest, GroupsMatchAPlainSumRowMajorAndPacked) {
  constexpr int kGroup = kScaledRowsGroup;
  constexpr int kPanel = kScaledRowsPanel;
  for (Copy copy : kCopies) {
    if (!scaled_rows_internal::Runs(copy)) continue;
    for (const int cols : {1, 2, 31, 32, 33, 64, 100, 256}) {
      for (const int count : {0, 1, 7, 40}) {
        SCOPED_TRACE(::testing::Message() << "copy " << static_cast<int>(copy) << " cols " << cols
                                        << " count " << count);
        const Rows rows(count, cols);
        const int panels = (cols + kPanel - 1) / kPanel;
        std::vector<float> packed(static_cast<size_t>(panels) * count * kPanel, 0.0f);
        for (int k = 0; k < count; ++k) {
          for (int c = 0; c < cols; ++c) {
            packed[((c / kPanel) * count + k) * kPanel + c % kPanel] = rows.values[k][c];
          }
        }
        for (const bool is_packed : {false, true}) {
          // Group 0 takes every row, group 1 the odd ones.
          std::vector<const float*> pointers;
          std::vector<float> scales;
          std::vector<int> begins = {0};
          for (int g = 0; g < 2; ++g) {
            for (int k = g; k < count; k += g + 1) {
              pointers.push_back(is_packed ? packed.data() + k * kPanel : rows.values[k].data());
              for (int i = 0; i < kGroup; ++i) {
                scales.push_back(i == 1 ? 0.0f : Scale(g * kGroup + i, k));
              }
            }
            begins.push_back(static_cast<int>(pointers.size()));
          }
          std::vector<float> out(2 * kGroup * cols);
          for (size_t t = 0; t < 2 * kGroup; ++t) {
            for (int c = 0; c < cols; ++c) out[t * cols + c] = Start(t, c);
          }
          // Output rows in reverse order.
          std::vector<float*> out_rows;
          for (int t = 2 * kGroup - 1; t >= 0; --t) out_rows.push_back(out.data() + t * cols);
          scaled_rows_internal::AddScaledRowsToGroups(
              copy, pointers.data(), is_packed ? static_cast<int64_t>(count) * kPanel : kPanel,
              scales.data(), begins.data(), 2, cols, out_rows.data());
          for (int g = 0; g < 2; ++g) {
            for (int i = 0; i < kGroup; ++i) {
              const int row = 2 * kGroup - 1 - (g * kGroup + i);
              std::vector<float> token_scales(count, 0.0f);
              for (int k = g; k < count; k += g + 1) {
                token_scales[k] = i == 1 ? 0.0f : Scale(g * kGroup + i, k);
              }
              for (int c = 0; c < cols; ++c) {
                ExpectSum(rows, token_scales, Start(row, c), out[row * cols + c], c);
              }
            }
          }
        }
      }
    }
  }
}

// Rows where no token's input is above zero are left out; inputs that are
// not above zero (negative, zero, NaN) list as zero scales; the rows past the
// last multiple of four take the plain loop.
TEST(ListPositiveInputsTest, ListsTheRowsSomeTokenNeeds) {
  constexpr int kGroup = kScaledRowsGroup;
  const float nan = std::nanf("");
  for (const int num_rows : {0, 3, 4, 9}) {
    std::vector<std::vector<float>> inputs(kGroup, std::vector<float>(num_rows));
    std::vector<const float*> pointers;
    for (int i = 0; i < kGroup; ++i) {
      for (int j = 0; j < num_rows; ++j) {
        // Row j has a positive input only when j is odd, at token j % kGroup.
        inputs[i][j] = (j % 2 == 1 && i == j % kGroup) ? 1.0f + j : (i % 2 == 0 ? -1.0f : nan);
      }
      pointers.push_back(inputs[i].data());
    }
    const float first_row[1] = {0.0f};
    std::vector<const float*> rows(num_rows);
    std::vector<float> scales(num_rows * kGroup, -7.0f);
    const int count = ListPositiveInputs(pointers.data(), num_rows, first_row, 3, rows.data(),
                                         scales.data());
    ASSERT_EQ(num_rows / 2, count) << num_rows;
    for (int k = 0; k < count; ++k) {
      const int j = 2 * k + 1;
      EXPECT_EQ(first_row + 3 * j, rows[k]);
      for (int i = 0; i < kGroup; ++i) {
        EXPECT_EQ(i == j % kGroup ? 1.0f + j : 0.0f, scales[k * kGroup + i]) << j << " " << i;
      }
    }
  }
}

// The AVX2 and AVX-512 copies give the same sums bit for bit.
TEST(AddScaledRowsTest, WideCopiesAgree) {
  if (!scaled_rows_internal::Runs(Copy::kAvx512)) GTEST_SKIP() << "no AVX-512 here";
  const int cols = 96;
  const Rows rows(50, cols);
  std::vector<const float*> pointers;
  std::vector<float> scales;
  for (int k = 0; k < rows.count; ++k) {
    pointers.push_back(rows.values[k].data());
    for (int i = 0; i < kScaledRowsGroup; ++i) scales.push_back(Scale(i, k));
  }
  const int begins[2] = {0, rows.count};
  std::vector<float> sums[2];
  const Copy copies[2] = {Copy::kAvx2, Copy::kAvx512};
  for (int k = 0; k < 2; ++k) {
    sums[k].assign(kScaledRowsGroup * cols, 1.0f);
    std::vector<float*> out_rows;
    for (int i = 0; i < kScaledRowsGroup; ++i) out_rows.push_back(sums[k].data() + i * cols);
    scaled_rows_internal::AddScaledRowsToGroups(copies[k], pointers.data(), kScaledRowsPanel,
                                                scales.data(), begins, 1, cols,
                                                out_rows.data());
  }
  EXPECT_EQ(sums[0], sums[1]);
}

}  // namespace
}  // namespace mobile
}  // namespace nlp_tovi
