/*
 * Turns a timer lap's nanosecond CPU and wall counts into seconds and adds them, with the idle
 * gap, to three trackers.
 */
#include "nlp/morva/nlp/census.h"

namespace morva_nlp {

void RecordLap(const std::string& name, const morva_base::Lap& lap, Census* census) {
  const double cpu = static_cast<double>(lap.cpu) * 1e-9;
  const double wall = static_cast<double>(lap.wall) * 1e-9;
  census->Get<Tracker<double>>(name + "/CPU")->Add(cpu);
  census->Get<Tracker<double>>(name + "/Wall")->Add(wall);
  // CPU can exceed wall time, so idle is clamped: 3 s CPU over 1 s wall gives 0, not -2.
  census->Get<Tracker<double>>(name + "/Idle")->Add(std::max(0.0, wall - cpu));
}

}  // namespace morva_nlp
