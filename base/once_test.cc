#include "base/once.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "gtest/gtest.h"

namespace {

std::atomic<int> calls{0};
std::atomic<bool> finished{false};

void SlowInit() {
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  calls.fetch_add(1);
  finished.store(true);
}

TEST(OnceTest, RunsOnceAndLateCallersWaitForTheEnd) {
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
  once.store(221);
  base::OnceInit(&once, &MustNotRun);
  EXPECT_EQ(once.load(), 221u);
}

}  // namespace
