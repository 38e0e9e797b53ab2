// Coverage: the covered source positions of a hypothesis.
//
// Kept as the first uncovered position, the bits from there up to the last
// covered position and the number of covered runs, so that copying,
// hashing, comparing and extending a coverage cost the width of the window
// between the first uncovered and the last covered position (a few words
// under a jump width), not the sentence length. Equal sets of positions
// have equal representations, so equality and the hash are those of the
// set. Positions outside [0, size()) read as uncovered.
#ifndef NLP_MORVA_MT_COVERAGE_H_
#define NLP_MORVA_MT_COVERAGE_H_

#include <cstdint>
#include <vector>

#include "absl/container/inlined_vector.h"

namespace morva_mt {

class Coverage {
 public:
  Coverage() = default;
  // `size` positions, none covered.
  static Coverage None(int32_t size) {
    Coverage c;
    c.size_ = size;
    return c;
  }
  static Coverage FromBits(const std::vector<bool>& bits);

  int32_t size() const { return size_; }
  bool operator[](int32_t p) const {
    if (p < first_open_) return p >= 0;
    const int32_t i = p - first_open_;
    const size_t word = static_cast<size_t>(i) >> 6;
    return word < window_.size() && ((window_[word] >> (i & 63)) & 1) != 0;
  }
  // First uncovered position; size() when every position is covered.
  int32_t first_open() const { return first_open_; }
  // One past the last covered position; every position from here on is
  // uncovered (first_open() when none after it is covered).
  int32_t end_covered() const {
    if (window_.empty()) return first_open_;
    const uint64_t top = window_.back();
    return first_open_ + static_cast<int32_t>(64 * (window_.size() - 1)) + 64 -
           __builtin_clzll(top);
  }
  // Number of maximal runs of covered positions.
  int32_t runs() const { return runs_; }
  // Covers [begin, end), positions that were all uncovered.
  void Cover(int32_t begin, int32_t end);

  std::vector<bool> ToBits() const;

  bool operator==(const Coverage& other) const {
    return size_ == other.size_ && first_open_ == other.first_open_ && window_ == other.window_;
  }
  bool operator!=(const Coverage& other) const { return !(*this == other); }

  // The same value in every process (hash-map iteration order, and with it
  // the order in which the search meets equal scores, must not vary from
  // run to run).
  size_t Hash() const;

 private:
  int32_t size_ = 0;
  int32_t first_open_ = 0;
  int32_t runs_ = 0;
  // Bit i of word i / 64 is position first_open_ + i; no trailing zero word.
  absl::InlinedVector<uint64_t, 1> window_;
};

struct CoverageHash {
  size_t operator()(const Coverage& c) const { return c.Hash(); }
};

}  // namespace morva_mt

#endif  // NLP_MORVA_MT_COVERAGE_H_
