/*
 * Stores a dense vector followed by a list of key/value pairs. AddSparse and FromMessage clear
 * sorted_ once a key is not above the one before it, and Dot sorts both arguments before merging
 * their sparse parts. Indexing past the dense part reaches sparse entries in stored order. A Dot
 * that sorts can therefore change which entry an index reaches, and ToMessage also writes that
 * stored order.
 */
#include "nlp/morva/base/hybrid_vector.h"

#include <algorithm>

#include "base/logging.h"

namespace morva_base {

HybridVector::HybridVector(size_t n, size_t m) : dense_(n, 0.0) {
  sparse_.reserve(m);
}

void HybridVector::Assign(size_t n, double v) { dense_.assign(n, v); }

void HybridVector::AddSparse(uint64_t key, double value) {
  // Equal keys also count as out of order.
  if (!sparse_.empty() && sparse_.back().first >= key) sorted_ = false;
  sparse_.emplace_back(key, value);
}

double& HybridVector::operator[](size_t i) {
  if (i < dense_.size()) return dense_[i];
  CHECK_LT(i - dense_.size(), sparse_.size());
  return sparse_[i - dense_.size()].second;
}

double HybridVector::operator[](size_t i) const {
  if (i < dense_.size()) return dense_[i];
  CHECK_LT(i - dense_.size(), sparse_.size());
  return sparse_[i - dense_.size()].second;
}

void HybridVector::SortSparse() const {
  if (sorted_) return;
  // A stable sort keeps entries with equal keys in their added order.
  std::stable_sort(sparse_.begin(), sparse_.end(),
                   [](const SparseEntry& x, const SparseEntry& y) { return x.first < y.first; });
  sorted_ = true;
}

double HybridVector::Dot(const HybridVector& a, const HybridVector& b) {
  // Named so that a failed check reads "dense_.size() == hybrid.dense_.size()".
  const HybridVector& hybrid = b;
  const std::vector<double>& dense_ = a.dense_;
  CHECK_EQ(dense_.size(), hybrid.dense_.size());
  double d = 0.0;
  for (size_t i = 0; i < dense_.size(); ++i) d += dense_[i] * hybrid.dense_[i];

  a.SortSparse();
  b.SortSparse();
  const bool a_shorter = a.sparse_.size() <= b.sparse_.size();
  const std::vector<SparseEntry>& s = a_shorter ? a.sparse_ : b.sparse_;
  const std::vector<SparseEntry>& l = a_shorter ? b.sparse_ : a.sparse_;
  double sum = 0.0;
  auto p = l.begin();
  for (const SparseEntry& e : s) {
    // s is ascending, so each search starts where the last one ended. For example, a {5, 9}
    // against b {2, 9}: key 5 lands on 9 without a match, then key 9 matches there.
    p = std::lower_bound(p, l.end(), e.first,
                         [](const SparseEntry& x, uint64_t key) { return x.first < key; });
    // Once the longer part is exhausted, no later key can match.
    if (p == l.end()) break;
    if (p->first == e.first) {
      sum += e.second * p->second;
      ++p;
    }
  }
  return d + sum;
}

void HybridVector::ToMessage(HybridVectorPB* pb) const {
  // Clears first, so anything already in pb, such as dense values, is dropped rather than appended
  // to.
  pb->Clear();
  for (const SparseEntry& e : sparse_) {
    HybridVectorPB::SparsePB* entry = pb->add_sparse();
    entry->set_index(e.first);
    entry->set_value(e.second);
  }
  for (double v : dense_) pb->add_dense(v);
}

void HybridVector::FromMessage(const HybridVectorPB& pb) {
  sorted_ = true;
  sparse_.clear();
  sparse_.reserve(pb.sparse_size());
  for (const HybridVectorPB::SparsePB& entry : pb.sparse()) {
    if (!sparse_.empty() && entry.index() <= sparse_.back().first) sorted_ = false;
    sparse_.emplace_back(entry.index(), entry.value());
  }
  dense_.assign(pb.dense().begin(), pb.dense().end());
}

}  // namespace morva_base
