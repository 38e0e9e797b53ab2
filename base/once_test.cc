/*
 * Tests OnceInit in several cases: eight threads share one run and all see it finished, the
 * argument form, a word preset to done, and a first run that throws. In that last case the word is
 * reset so that a later caller, or one already waiting, runs the function again.
 */
#include "base/once.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <new>
#include <thread>
#include <vector>

#include "gtest/gtest.h"

namespace {

std::atomic<int> calls{0};
// Set as SlowInit's last step; a caller that returns from OnceInit while this is still false left
// before the run ended.
std::atomic<bool> finished{false};

void SlowInit() {
  // The pause makes the other threads arrive while the first run is still in progress.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  calls.fetch_add(1);
  finished.store(true);
}

TEST(OnceTest, RunsOnceAndLateCallersWaitForTheEnd) {
  // Static storage, so the word starts at zero (not run).
  static base::OnceType once;
  EXPECT_EQ(once.load(), 0u);
  std::vector<std::thread> threads;
  std::atomic<int> saw_unfinished{0};
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&] {
      base::OnceInit(&once, &SlowInit);
      if (!finished.load()) saw_unfinished.fetch_add(1);
    });
  }
  for (std::thread& t : threads) t.join();
  base::OnceInit(&once, &SlowInit);
  EXPECT_EQ(calls.load(), 1);
  EXPECT_EQ(saw_unfinished.load(), 0);
  // 221 is the done value given in once.h.
  EXPECT_EQ(once.load(), 221u);
}

void AddOne(int* value) { ++*value; }

TEST(OnceTest, ArgumentForm) {
  static base::OnceType once;
  int value = 0;
  base::OnceInit(&once, &AddOne, &value);
  base::OnceInit(&once, &AddOne, &value);
  EXPECT_EQ(value, 1);
}

void MustNotRun() { ADD_FAILURE() << "ran on a finished once word"; }

TEST(OnceTest, FinishedWordIsNotRunAgain) {
  static base::OnceType once;
  // Preset to done, so OnceInit must take its fast path and never call the function.
  once.store(221);
  base::OnceInit(&once, &MustNotRun);
  EXPECT_EQ(once.load(), 221u);
}

// Throws on its first run (after a pause, so that other callers come to
// wait meanwhile) and succeeds on the next.
std::atomic<int> flaky_runs{0};
void FailsFirstTime() {
  if (flaky_runs.fetch_add(1) == 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    throw std::bad_alloc();
  }
}

TEST(OnceTest, ThrowingRunLeavesTheWordToRunAgain) {
  static base::OnceType once;
  flaky_runs = 0;
  EXPECT_THROW(base::OnceInit(&once, &FailsFirstTime), std::bad_alloc);
  // The throw put the word back to 0, so the next call runs the function again: flaky_runs goes
  // from 1 to 2 and then stays at 2.
  EXPECT_EQ(once.load(), 0u);
  base::OnceInit(&once, &FailsFirstTime);
  EXPECT_EQ(flaky_runs.load(), 2);
  EXPECT_EQ(once.load(), 221u);
  base::OnceInit(&once, &FailsFirstTime);
  EXPECT_EQ(flaky_runs.load(), 2);
}

TEST(OnceTest, CallersWaitingOnAThrowingRunRetryInsteadOfHanging) {
  static base::OnceType once;
  flaky_runs = 0;
  std::atomic<int> threw{0};
  auto call = [&] {
    try {
      base::OnceInit(&once, &FailsFirstTime);
    } catch (const std::bad_alloc&) {
      threw.fetch_add(1);
    }
  };
  std::thread first(call);
  while (flaky_runs.load() == 0) std::this_thread::yield();
  // These arrive while the first run sleeps; one of them runs again.
  std::vector<std::future<void>> waiters;
  // These start after the first run has begun and while it sleeps, so they wait on the word; when
  // the run throws, one of them claims the word and succeeds.
  for (int i = 0; i < 4; ++i) waiters.push_back(std::async(std::launch::async, call));
  for (std::future<void>& w : waiters) {
    // A bounded wait turns a hung caller into a reported failure instead of a stalled test.
    if (w.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
      ADD_FAILURE() << "a caller hangs on a word whose run threw";
      std::fflush(stdout);
      std::_Exit(1);  // the hung caller would block the future's destructor
    }
  }
  first.join();
  // Only the first caller sees the exception; the four waiters return normally after the retry.
  EXPECT_EQ(threw.load(), 1);
  EXPECT_EQ(flaky_runs.load(), 2);
  EXPECT_EQ(once.load(), 221u);
}

}  // namespace
