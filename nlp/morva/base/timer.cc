/*
 * Reads the monotonic wall clock and the calling thread's CPU clock as 64-bit nanosecond counts.
 * Start records both clocks, the Elapsed methods refresh their reading while the timer runs and
 * subtract the start, and a lap subtracts the elapsed reading taken at BeginLap from the one taken
 * at EndLap.
 */
#include "nlp/morva/base/timer.h"

#include <time.h>

#include "base/logging.h"

namespace morva_base {
namespace {

int64_t Now(clockid_t clock) {
  timespec ts;
  clock_gettime(clock, &ts);
  // Seconds are scaled to nanoseconds and the remainder is added: tv_sec 2 and tv_nsec 5 give
  // 2000000005.
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

}  // namespace

void Timer::Start() {
  is_running_ = true;
  wall_start_ = Now(CLOCK_MONOTONIC);
  cpu_start_ = Now(CLOCK_THREAD_CPUTIME_ID);
}

int64_t Timer::ElapsedCpu() {
  if (is_running_) cpu_now_ = Now(CLOCK_THREAD_CPUTIME_ID);
  return cpu_now_ - cpu_start_;
}

int64_t Timer::ElapsedWall() {
  if (is_running_) wall_now_ = Now(CLOCK_MONOTONIC);
  return wall_now_ - wall_start_;
}

void BeginLap(Timer* timer, Lap* lap) {
  if (!timer->IsRunning()) LOG(QFATAL).AppendCheckFailure("IsRunning()");
  lap->cpu_mark = timer->ElapsedCpu();
  lap->wall_mark = timer->ElapsedWall();
}

void EndLap(Timer* timer, Lap* lap) {
  if (!timer->IsRunning()) LOG(QFATAL).AppendCheckFailure("is_running_");
  lap->cpu = timer->ElapsedCpu() - lap->cpu_mark;
  lap->wall = timer->ElapsedWall() - lap->wall_mark;
}

}  // namespace morva_base
