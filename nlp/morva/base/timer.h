// Timer: thread CPU time and monotonic wall-clock time since Start, in
// nanoseconds. A Lap measures a stretch of a running timer: BeginLap marks
// the elapsed times, EndLap stores the durations since the mark. Both need
// a running timer (quiet fatal check otherwise). One timer belongs to one
// thread.
#ifndef NLP_MORVA_BASE_TIMER_H_
#define NLP_MORVA_BASE_TIMER_H_

#include <cstdint>

namespace morva_base {

class Timer {
 public:
  void Start();
  bool IsRunning() const { return is_running_; }
  // Nanoseconds since Start (the last reading once the timer stopped).
  int64_t ElapsedCpu();
  int64_t ElapsedWall();

 private:
  int64_t cpu_start_ = 0;
  int64_t cpu_now_ = 0;
  int64_t wall_start_ = 0;
  int64_t wall_now_ = 0;
  bool is_running_ = false;
};

struct Lap {
  int64_t cpu = 0;        // duration of the lap
  int64_t wall = 0;
  int64_t cpu_mark = 0;   // elapsed times when the lap began
  int64_t wall_mark = 0;
};

void BeginLap(Timer* timer, Lap* lap);
void EndLap(Timer* timer, Lap* lap);

}  // namespace morva_base

#endif  // NLP_MORVA_BASE_TIMER_H_
