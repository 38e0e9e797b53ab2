/*
 * Checks the rates for a 2.5 GHz clock, the reciprocal rule from n = 1 to INT32_MAX, and that the
 * process's rates are one shared object.
 */
#include "base/timer.h"

#include "gtest/gtest.h"

namespace {

TEST(TimerTest, RatesAndReciprocals) {
  const CycleClockRates rates = ComputeCycleClockRates(2.5e9);
  EXPECT_EQ(rates.cycles_per_ms, 2500000);
  EXPECT_EQ(rates.cycles_per_usec, 2500);
  EXPECT_DOUBLE_EQ(rates.seconds_per_cycle, 1 / 2.5e9);
  for (int n : {1, 3, 7, 2500, 2500000, 2147483647}) {
    const double r = CycleRateReciprocal(n);
    EXPECT_GE(static_cast<int>(r * n), 1) << n;
    EXPECT_NEAR(r, 1.0 / n, 1e-15) << n;
  }
  const CycleClockRates& process = GetCycleClockRates();
  EXPECT_GT(process.cycles_per_usec, 0);
  EXPECT_EQ(&process, &GetCycleClockRates());
}

TEST(TimerDeathTest, ZeroRateIsFatal) {
  // Zero fails the reciprocal's x >= 1 check, whose text the death message must contain.
  EXPECT_DEATH(CycleRateReciprocal(0), "Check failed: x >= 1");
}

}  // namespace
