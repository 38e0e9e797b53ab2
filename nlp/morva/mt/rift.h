// Rift: the reordering tests of one sentence, from the chart's zones and
// walls (rift_ and wall_, entry 0 for "<S>", entry i + 1 for word i), read
// so that zone(i) = rift_[i + 1] and wall(i) = wall_[i + 1].
//
// Phrases stay inside a zone, zones are entered in order and a zone must be
// finished before the next one is entered; the wall of a position limits
// how far a phrase or a jump may reach past it. Build checks the vectors
// (equal lengths, at least 2 entries, every zone but 0 one uninterrupted
// run; fatal otherwise). SetState gives the hypothesis being expanded; the
// rift keeps references to the chart's vectors and to the coverage, which
// must outlive its use. SetState and the tests cost the width of the
// coverage's open window, not the sentence length.
#ifndef NLP_MORVA_MT_RIFT_H_
#define NLP_MORVA_MT_RIFT_H_

#include <cstdint>
#include <vector>

#include "nlp/morva/mt/coverage.h"

namespace morva_mt {

class Rift {
 public:
  void Build(const std::vector<int>& rift, const std::vector<int>& wall);

  // coverage: covered source positions; frontier: the hypothesis's
  // frontier; last: the last position of its last phrase (-1 for none).
  void SetState(const Coverage* coverage, int frontier, int last);
  // The same from plain bits (kept in the rift until the next SetState).
  void SetState(const std::vector<bool>* coverage, int frontier, int last);
  void set_jump_width(int jump_width) { jump_width_ = jump_width; }
  int jump_width() const { return jump_width_; }

  // May a phrase start at position f?
  bool CanStart(int f) const;
  // May a phrase starting at f include position f + i?
  bool CanReach(int f, int i) const;
  // May a phrase starting at j follow one that ends before position i?
  bool Allows(int i, int j) const;

  const std::vector<int32_t>& size() const { return size_; }
  const std::vector<int32_t>& stride() const { return stride_; }

 private:
  int zone(int i) const { return (*rift_)[i + 1]; }
  int wall(int i) const { return (*wall_)[i + 1]; }
  bool covered(int p) const { return (*coverage_)[p]; }

  const Coverage* coverage_ = nullptr;
  Coverage bits_coverage_;
  const std::vector<int>* rift_ = nullptr;
  const std::vector<int>* wall_ = nullptr;
  std::vector<int32_t> size_;
  std::vector<int32_t> stride_;
  // Per zone above 0: its first position and one past its last (the "<S>"
  // entry is position -1); all zones above 0 are one run when contiguous_.
  std::vector<int32_t> zone_begin_;
  std::vector<int32_t> zone_end_;
  bool contiguous_ = true;
  // Uncovered entries of the zone of `last` (0 for zone 0).
  int32_t remaining_ = 0;
  int32_t frontier_ = 0;
  int32_t jump_width_ = -1;
  int32_t last_ = -1;
};

}  // namespace morva_mt

#endif  // NLP_MORVA_MT_RIFT_H_
