// HybridVector: a vector of doubles made of a dense part (indexed from 0)
// followed by a sparse part of {key, value} entries in stored order.
//
// Element i is dense_[i] below the dense length, else the value of sparse
// entry i - dense length. Dot multiplies two vectors: dense parts of equal
// length (fatal check otherwise) element by element, sparse parts by
// matching keys. The sparse part is sorted by key lazily, at most once, by
// the first Dot that needs it; sorting does not change the vector's value
// as a mapping from key to value, so Dot takes its arguments as const.
// Not safe for concurrent use (Dot may sort).
#ifndef NLP_MORVA_BASE_HYBRID_VECTOR_H_
#define NLP_MORVA_BASE_HYBRID_VECTOR_H_

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "nlp/morva/base/hybrid_vector.pb.h"

namespace morva_base {

class HybridVector {
 public:
  using SparseEntry = std::pair<uint64_t, double>;

  // n dense zeros, room for m sparse entries.
  explicit HybridVector(size_t n = 0, size_t m = 0);

  // Dense part = n copies of v; the sparse part is untouched.
  void Assign(size_t n, double v);

  // Appends a sparse entry (keys need not be in order).
  void AddSparse(uint64_t key, double value);

  size_t size() const { return dense_.size() + sparse_.size(); }
  double& operator[](size_t i);
  double operator[](size_t i) const;

  const std::vector<double>& dense() const { return dense_; }
  std::vector<double>* mutable_dense() { return &dense_; }
  const std::vector<SparseEntry>& sparse() const { return sparse_; }
  bool sorted() const { return sorted_; }

  // Dense dot product plus the sum over keys present in both sparse parts.
  static double Dot(const HybridVector& a, const HybridVector& b);

  void ToMessage(HybridVectorPB* pb) const;
  void FromMessage(const HybridVectorPB& pb);

 private:
  void SortSparse() const;

  std::vector<double> dense_;
  mutable std::vector<SparseEntry> sparse_;
  mutable bool sorted_ = true;
};

}  // namespace morva_base

#endif  // NLP_MORVA_BASE_HYBRID_VECTOR_H_
