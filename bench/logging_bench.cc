// Cost of a disabled VLOG statement and of a passing CHECK: both sit on the
// translation roads and must stay a few instructions.
#include "base/logging.h"

#include "benchmark/benchmark.h"

static void BM_DisabledVlog(benchmark::State& state) {
  int n = 0;
  for (auto _ : state) {
    VLOG(3) << "never " << n;
    benchmark::DoNotOptimize(++n);
  }
}
BENCHMARK(BM_DisabledVlog);

static void BM_PassingCheckEq(benchmark::State& state) {
  int a = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    CHECK_EQ(a, 1);
  }
}
BENCHMARK(BM_PassingCheckEq);

// A LOG_EVERY_N_SEC statement inside its interval: a cycle-counter read and
// one comparison, no clock call.
static void BM_SuppressedLogEveryNSec(benchmark::State& state) {
  int n = 0;
  for (auto _ : state) {
    LOG_EVERY_N_SEC(INFO, 3600) << "rare " << n;
    benchmark::DoNotOptimize(++n);
  }
}
BENCHMARK(BM_SuppressedLogEveryNSec);
