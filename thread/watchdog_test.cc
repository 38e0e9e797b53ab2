#include "thread/watchdog.h"

#include <memory>
#include <string>

#include "base/abseil_internal.h"
#include "base/timer.h"
#include "gtest/gtest.h"

namespace {

int64_t Seconds(double s) {
  return static_cast<int64_t>(s * GetCycleClockRates().cycles_per_second);
}

// Counts expiries; while running it runs the check again (the watchdog is
// then fired and must not expire a second time).
class CountingExpiry : public Watchdog::ExpiryCallback {
 public:
  int runs = 0;
  bool recheck = false;
  void Run(Watchdog* w) override {
    ++runs;
    if (recheck) {
      EXPECT_NE(w->fired(), 0);
      recheck = false;
      RunWatchdogCheck();
    }
  }
};

// Runs first, before any test creates the registry: the check returns at
// once, and an expired watchdog that nobody registered is neither expired
// nor re-armed, then or after the registry exists.
TEST(WatchdogTest, CheckWithoutRegistryDoesNothing) {
  auto expiry = std::make_shared<CountingExpiry>();
  Watchdog unregistered("unregistered", Seconds(3), expiry);
  const int64_t deadline = base::abseil::CycleClock::Now() - Seconds(100);
  unregistered.set_deadline(deadline);
  RunWatchdogCheck();
  Watchdog other("other", Seconds(10), expiry);
  AddWatchdog(&other);
  RunWatchdogCheck();
  RemoveWatchdog(&other);
  EXPECT_EQ(expiry->runs, 0);
  EXPECT_EQ(unregistered.fired(), 0);
  EXPECT_EQ(unregistered.deadline(), deadline);
}

TEST(WatchdogTest, ExpiryRunsTheCallbackOnceAndRearms) {
  auto expiry = std::make_shared<CountingExpiry>();
  Watchdog recent("recent", Seconds(10), expiry);
  Watchdog paused("paused", Seconds(10), expiry);
  Watchdog expired("expired", Seconds(10), expiry);
  const int64_t now = base::abseil::CycleClock::Now();
  recent.set_deadline(now - Seconds(2));     // passed, but within the 4 s grace
  paused.set_deadline(now - Seconds(1000));  // paused: never expires
  paused.set_paused(true);
  expired.set_deadline(now - Seconds(10));
  AddWatchdog(&recent);
  AddWatchdog(&paused);
  AddWatchdog(&expired);
  expiry->recheck = true;
  RunWatchdogCheck();
  EXPECT_EQ(expiry->runs, 1);
  EXPECT_EQ(expired.fired(), 0);
  EXPECT_GT(expired.deadline(), now);  // re-armed: last check + timeout
  RunWatchdogCheck();
  EXPECT_EQ(expiry->runs, 1);
  RemoveWatchdog(&recent);
  RemoveWatchdog(&paused);
  RemoveWatchdog(&expired);
}

// Re-registers the watchdog while its callback runs.
class ReRegisteringExpiry : public Watchdog::ExpiryCallback {
 public:
  void Run(Watchdog* w) override {
    RemoveWatchdog(w);
    AddWatchdog(w);
  }
};

TEST(WatchdogTest, ReRegisteredWatchdogKeepsItsFiredMarker) {
  Watchdog w("moved", Seconds(10), std::make_shared<ReRegisteringExpiry>());
  w.set_deadline(base::abseil::CycleClock::Now() - Seconds(10));
  AddWatchdog(&w);
  RunWatchdogCheck();
  EXPECT_NE(w.fired(), 0);  // the new registration was not the one that fired
  RemoveWatchdog(&w);
}

TEST(WatchdogDeathTest, ExpiryWithoutCallbackReportsAndEnds) {
  EXPECT_DEATH(
      {
        Watchdog w("stuck", Seconds(3), nullptr);
        w.set_deadline(base::abseil::CycleClock::Now() - Seconds(20));
        AddWatchdog(&w);
        RunWatchdogCheck();
      },
      "Watchdog: stuck \\(pthread id: [0-9a-f]+, tid: [0-9]+\\) expired; Thread id [0-9]+ "
      "last called Alive\\(\\) 2[23]s ago \\([0-9]{2}:[0-9]{2}:[0-9]{2}\\) timeout is 3");
}

TEST(WatchdogTest, DumpOfTheWatchedThread) {
  Watchdog w("self", Seconds(3), nullptr);
  std::string text;
  DumpWatchedThread(&w, base::logging_internal::WriteToString, &text);
#ifndef NDEBUG  // optimised builds may unwind no frames without frame pointers
  EXPECT_NE(text.find("PC: "), std::string::npos) << text;
#endif
  EXPECT_TRUE(text.find("Kernel stack is:\n") != std::string::npos ||
              text.find("Kernel stack unavailable.\n") != std::string::npos)
      << text;
}

}  // namespace
