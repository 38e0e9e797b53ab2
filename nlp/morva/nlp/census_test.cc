/*
 * Tests the census trackers. It covers the empty min/max starting values, integer statistics and
 * their wrap-around, and the fatal check when a name is requested under another tracker type. It
 * also covers RecordLap's seconds and idle clamp, and the rule that laps need a running timer.
 */
#include "nlp/morva/nlp/census.h"

#include "gtest/gtest.h"
#include "nlp/morva/base/timer.h"

namespace morva_nlp {
namespace {

TEST(CensusTest, IntTrackerStatistics) {
  Census census;
  Tracker<int>* t = census.Get<Tracker<int>>("Decoder/JumpWidth");
  // An empty tracker starts min at the type's largest value and max at its lowest, so the first
  // Add sets both.
  EXPECT_EQ(t->min(), 2147483647);
  EXPECT_EQ(t->max(), -2147483647 - 1);
  t->Add(3);
  t->Add(-1);
  EXPECT_EQ(t->count(), 2);
  EXPECT_EQ(t->sum(), 2);
  EXPECT_EQ(t->sum_squares(), 10);
  EXPECT_EQ(t->min(), -1);
  EXPECT_EQ(t->max(), 3);
  // A second Get with the same name and type returns the same tracker rather than a new one.
  EXPECT_EQ(census.Get<Tracker<int>>("Decoder/JumpWidth"), t);

  Tracker<unsigned int>* u = census.Get<Tracker<unsigned int>>("u");
  EXPECT_EQ(u->min(), 4294967295u);
  EXPECT_EQ(u->max(), 0u);
  EXPECT_EQ(census.Get<Tracker<double>>("d")->max(), -1.7976931348623157e308);
}

TEST(CensusTest, IntTrackersWrap) {
  Tracker<int> t;
  t.Add(2147483647);
  t.Add(2147483647);
  EXPECT_EQ(t.count(), 2);
  // Two times (2^31 - 1) is 2^32 - 2, which wraps to -2 in a 32-bit int.
  EXPECT_EQ(t.sum(), -2);
  EXPECT_EQ(t.sum_squares(), 2);  // (2^31 - 1)^2 = 1 modulo 2^32, twice
  EXPECT_EQ(t.max(), 2147483647);
}

TEST(CensusDeathTest, TypeMismatchIsFatal) {
  Census census;
  census.Get<Tracker<int>>("Decoder/JumpWidth");
  // The death message carries both the failed CHECK expression and the tracker name.
  EXPECT_DEATH(census.Get<Tracker<unsigned int>>("Decoder/JumpWidth"),
               "type == item->type.*Decoder/JumpWidth");
}

TEST(CensusTest, LapsRecordSecondsAndIdleNeverBelowZero) {
  Census census;
  morva_base::Lap lap;
  lap.cpu = 3000000000;
  lap.wall = 1000000000;
  RecordLap("Decoder/Decode", lap, &census);
  EXPECT_DOUBLE_EQ(census.Get<Tracker<double>>("Decoder/Decode/CPU")->sum(), 3.0);
  EXPECT_DOUBLE_EQ(census.Get<Tracker<double>>("Decoder/Decode/Wall")->sum(), 1.0);
  // CPU (3 s) exceeds wall (1 s), so idle is recorded as 0.
  EXPECT_EQ(census.Get<Tracker<double>>("Decoder/Decode/Idle")->max(), 0.0);
  lap.cpu = 500000000;
  RecordLap("Decoder/Decode", lap, &census);
  // Wall 1 s minus CPU 0.5 s gives idle 0.5.
  EXPECT_DOUBLE_EQ(census.Get<Tracker<double>>("Decoder/Decode/Idle")->max(), 0.5);
  // Two laps under one name still create only the CPU, Wall and Idle trackers.
  EXPECT_EQ(census.size(), 3u);
}

TEST(TimerTest, LapsNeedARunningTimer) {
  morva_base::Timer timer;
  morva_base::Lap lap;
  EXPECT_DEATH(morva_base::BeginLap(&timer, &lap), "IsRunning\\(\\)");
  timer.Start();
  morva_base::BeginLap(&timer, &lap);
  // volatile keeps the loop from being optimised away, so the lap records some CPU time.
  volatile double x = 0;
  for (int i = 0; i < 100000; ++i) x = x + i;
  morva_base::EndLap(&timer, &lap);
  EXPECT_GE(lap.wall, 0);
  EXPECT_GT(lap.cpu, 0);
  EXPECT_GE(lap.cpu_mark, 0);
}

}  // namespace
}  // namespace morva_nlp
