/*
 * Derives cycle-clock conversion rates from a frequency, and GetCycleClockRates fills the
 * process's set once, through base::OnceInit, from the Abseil cycle-clock frequency.
 */
#include "base/timer.h"

#include <cmath>

#include "base/abseil_internal.h"
#include "base/logging.h"
#include "base/once.h"

double CycleRateReciprocal(int32_t n) {
  const int32_t x = n;
  CHECK(x >= 1);
  double r = 1.0 / n;
  while (static_cast<int>(r * n) <= 0) r = std::nextafter(r, 1.0);
  return r;
}

CycleClockRates ComputeCycleClockRates(double cycles_per_second) {
  CycleClockRates rates;
  rates.cycles_per_second = cycles_per_second;
  rates.seconds_per_cycle = 1.0 / cycles_per_second;
  // At 2.5e9 cycles per second this is 2,500,000 per ms and 2500 per microsecond; below 1 MHz
  // cycles_per_usec is 0 and CycleRateReciprocal fails its check.
  rates.cycles_per_ms = static_cast<int32_t>(cycles_per_second / 1000.0);
  rates.ms_per_cycle = CycleRateReciprocal(rates.cycles_per_ms);
  rates.cycles_per_usec = static_cast<int32_t>(cycles_per_second / 1000000.0);
  rates.usec_per_cycle = CycleRateReciprocal(rates.cycles_per_usec);
  return rates;
}

namespace {

CycleClockRates rates;
base::OnceType rates_once{0};

void InitCycleClockRates() {
  rates = ComputeCycleClockRates(base::abseil::CycleClock::Frequency());
}

}  // namespace

const CycleClockRates& GetCycleClockRates() {
  base::OnceInit(&rates_once, InitCycleClockRates);
  return rates;
}
