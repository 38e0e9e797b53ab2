/*
 * Holds the zone and wall vectors of one sentence together with tables built from them, and
 * answers reordering questions for one hypothesis at a time. Build validates the vectors and fills
 * the per-zone sizes, strides and bounds; it resets the jump width, so set_jump_width must follow
 * it. SetState then records the coverage, frontier and last position and counts what remains of
 * the last zone. CanStart, CanReach and Allows read only this state and the two vectors.
 */
#include "nlp/morva/mt/rift.h"

#include <algorithm>
#include <set>

#include "base/logging.h"
#include "util/gtl/container_printing.h"

namespace morva_mt {

void Rift::Build(const std::vector<int>& rift, const std::vector<int>& wall) {
  CHECK_EQ(rift.size(), wall.size());
  std::set<int> zones;
  for (size_t i = 1; i < rift.size(); ++i) {
    // A zone above 0 met again after a different entry is interrupted. Example: in {0, 1, 1, 2, 0,
    // 2, 3}, zone 2 returns after the 0 and the build is fatal.
    if (rift[i] > 0 && rift[i] != rift[i - 1] && !zones.insert(rift[i]).second) {
      LOG(QFATAL).AppendCheckFailure("zones.insert(rift[i]).second")
          << "with the exception of zone 0, zones must be uninterrupted";
    }
  }
  size_.clear();
  for (int z : rift) {
    // size_ is indexed by zone and grows to the largest zone seen; entries of zone 0 are not
    // counted. Example: {0, 1, 1, 1, 2} gives (0, 3, 1).
    if (z >= 0 && static_cast<size_t>(z) >= size_.size()) size_.resize(z + 1, 0);
    if (z > 0) size_[z] += 1;
  }
  if (!(2 <= rift.size())) LOG(QFATAL).AppendCheckFailure("2 <= rift.size()");
  stride_.assign(rift.size(), 0);
  int32_t run = 0;
  // Walking right to left from the second-to-last entry, stride_[i] counts the entries after i in
  // the same run of a nonzero zone. Example: {0, 1, 1, 1, 2} gives (0, 2, 1, 0, 0).
  for (size_t i = rift.size() - 2; i >= 1; --i) {
    if (rift[i] == 0 || rift[i] != rift[i + 1]) run = 0;
    stride_[i] = run;
    run += 1;
  }
  zone_begin_.assign(size_.size(), 0);
  zone_end_.assign(size_.size(), 0);
  std::vector<int32_t> seen(size_.size(), 0);
  contiguous_ = true;
  for (size_t i = 0; i < rift.size(); ++i) {
    const int z = rift[i];
    if (z <= 0) continue;
    // Entry i is position i - 1, so the "<S>" entry is position -1.
    const int32_t position = static_cast<int32_t>(i) - 1;
    if (seen[z]++ == 0) zone_begin_[z] = position;
    zone_end_[z] = position + 1;
  }
  for (size_t z = 1; z < size_.size(); ++z) {
    // When a zone's extent differs from its count, contiguous_ is false and SetState falls back to
    // scanning the whole coverage.
    if (seen[z] > 0 && zone_end_[z] - zone_begin_[z] != seen[z]) contiguous_ = false;
  }
  remaining_ = 0;
  // Until set_jump_width is called, -1 makes CanStart refuse any start at least one position past
  // the frontier.
  jump_width_ = -1;
  // Only addresses are stored, so both vectors must stay alive and unchanged while the rift is
  // used.
  rift_ = &rift;
  wall_ = &wall;
  VLOG(1) << "### rift:   " << rift;
  VLOG(1) << "### wall:   " << wall;
  VLOG(1) << "### size:   " << std::vector<int>(size_.begin(), size_.end());
  VLOG(1) << "### stride: " << std::vector<int>(stride_.begin(), stride_.end());
}

void Rift::SetState(const std::vector<bool>* coverage, int frontier, int last) {
  // The converted copy lives in the rift, so the pointer passed on stays valid until the next
  // SetState.
  bits_coverage_ = Coverage::FromBits(*coverage);
  SetState(&bits_coverage_, frontier, last);
}

void Rift::SetState(const Coverage* coverage, int frontier, int last) {
  coverage_ = coverage;
  frontier_ = frontier;
  last_ = last;
  // Only the zone of `last` is asked about: count its uncovered entries.
  // Positions from end_covered() on are uncovered, those before
  // first_open() covered; only the window between is read.
  remaining_ = 0;
  const int zl = zone(last);
  // Zone 0, or "<S>" as last, sets no unfinished zone, so remaining_ stays 0.
  if (zl <= 0) return;
  if (!contiguous_) {
    remaining_ = size_[zl];
    for (int p = 0; p < coverage->size(); ++p) {
      if ((*coverage)[p] && zone(p) == zl) remaining_ -= 1;
    }
    return;
  }
  int32_t begin = zone_begin_[zl];
  const int32_t end = zone_end_[zl];
  if (begin < 0) {  // the "<S>" entry, never covered
    remaining_ += 1;
    begin = 0;
  }
  // Positions from end_covered() on are all open and are counted at once. Example: zone 1 spans 0
  // to 2, coverage {T, F, F} ends its covered part at 1, so 2 - 1 = 1 remains and the window loop
  // below reads nothing.
  const int32_t open_from = std::max(begin, coverage->end_covered());
  if (end > open_from) remaining_ += end - open_from;
  const int32_t window_end = std::min(end, coverage->end_covered());
  for (int32_t p = std::max(begin, coverage->first_open()); p < window_end; ++p) {
    if (!(*coverage)[p]) remaining_ += 1;
  }
}

bool Rift::CanStart(int f) const {
  if (covered(f)) return false;
  const int zf = zone(f);
  const int zl = zone(last_);
  // f must lie in the zone of the last phrase or the one right after it.
  if (zf < zl || zf > zl + 1) return false;
  // The next zone can be entered only once no position of the current zone is open.
  if (remaining_ > 0 && zf != zl) return false;
  // Starting outside the frontier's zone also counts the rest of f's zone run, stride_[f + 1], in
  // the jump distance.
  const int extra = zf == zone(frontier_) ? 0 : stride_[f + 1];
  // Example: jump width 3, frontier 0, f = 3 in the same zone gives 3 >= 3, so the start is
  // refused; f = 2 passes.
  if (f - frontier_ >= 1 && f + extra - frontier_ >= jump_width_) return false;
  // The gap after the last position is bounded by its wall. Example: with last = -1, wall(-1) = 1
  // allows f up to 1.
  return wall(last_) + 1 >= f - last_;
}

bool Rift::CanReach(int f, int i) const {
  const int p = f + i;
  if (p < 0 || p >= coverage_->size()) return false;
  // The wall of the start bounds how far a phrase reaches: offset i may be at most wall(f).
  if (covered(p) || wall(f) < i) return false;
  // A phrase starting past the frontier stays in its zone and within the jump width of the
  // frontier.
  if (frontier_ < f && (zone(f) != zone(p) || p - frontier_ >= jump_width_)) return false;
  return true;
}

bool Rift::Allows(int i, int j) const {
  if (i == j) return true;
  // The zone of position i - 1 is that of the previous phrase's end. Example: Allows(1, 3) with
  // wall(1) = 0 fails, since 0 + 1 < 2.
  const int z = zone(i - 1);
  return z <= zone(j) && zone(j) <= z + 1 && wall(i) + 1 >= j - i;
}

}  // namespace morva_mt
