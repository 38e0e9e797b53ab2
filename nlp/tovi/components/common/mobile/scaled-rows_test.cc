#include "nlp/tovi/components/common/mobile/scaled-rows.h"

#include <cmath>
#include <vector>

#include "gtest/gtest.h"

namespace nlp_tovi {
namespace mobile {
namespace {

// Column counts below, at and past the register block (the tail columns
// take the scalar loop), row counts from none up.
TEST(AddScaledRowsTest, MatchesAPlainSumForEveryShape) {
  for (const int cols : {1, 2, 63, 64, 65, 256, 300}) {
    for (const int count : {0, 1, 5, 33}) {
      std::vector<std::vector<float>> rows(count, std::vector<float>(cols));
      std::vector<const float*> pointers;
      std::vector<float> scales;
      for (int k = 0; k < count; ++k) {
        for (int c = 0; c < cols; ++c) rows[k][c] = std::sin(0.37f * (k * cols + c));
        pointers.push_back(rows[k].data());
        scales.push_back(0.5f - 0.125f * k);
      }
      std::vector<float> out(cols);
      for (int c = 0; c < cols; ++c) out[c] = 0.25f * c;
      const std::vector<float> before = out;
      AddScaledRows(pointers.data(), scales.data(), count, cols, out.data());
      for (int c = 0; c < cols; ++c) {
        double expected = before[c];
        for (int k = 0; k < count; ++k) expected += double{scales[k]} * rows[k][c];
        EXPECT_NEAR(expected, out[c], 1e-5 * (1.0 + std::fabs(expected)))
            << "cols " << cols << " count " << count << " column " << c;
      }
    }
  }
}

}  // namespace
}  // namespace mobile
}  // namespace nlp_tovi
