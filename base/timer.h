// Cycle-clock conversion rates, computed once per process from the Abseil
// cycle-clock frequency. The integer rates are truncated; the reciprocal of
// an integer rate n is the smallest double r >= 1/n with (int)(r * n) >= 1.
#ifndef BASE_TIMER_H_
#define BASE_TIMER_H_

#include <cstdint>

struct CycleClockRates {
  double cycles_per_second;
  double seconds_per_cycle;
  int32_t cycles_per_ms;
  double ms_per_cycle;
  int32_t cycles_per_usec;
  double usec_per_cycle;
};

// The process's rates (computed on first use).
const CycleClockRates& GetCycleClockRates();

// Rates for a given frequency (what GetCycleClockRates computes).
CycleClockRates ComputeCycleClockRates(double cycles_per_second);

// 1/n nudged upwards until (int)(r * n) >= 1; n < 1 is a fatal check.
double CycleRateReciprocal(int32_t n);

#endif  // BASE_TIMER_H_
