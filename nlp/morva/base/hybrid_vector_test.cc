/*
 * Exercises HybridVector through dense and sparse dot products, the fatal dense length check, the
 * lazy sort and its flag, indexing across the dense and sparse boundary, and message conversion.
 */
#include "nlp/morva/base/hybrid_vector.h"

#include "gtest/gtest.h"

namespace morva_base {
namespace {

HybridVector Dense(std::vector<double> values) {
  HybridVector v;
  *v.mutable_dense() = std::move(values);
  return v;
}

TEST(HybridVectorTest, DotOfDensePartsAndLengthMismatch) {
  HybridVector a = Dense({1, 2, 3});
  HybridVector b = Dense({4, 5, 6});
  // Worked: 1*4 + 2*5 + 3*6 = 32.
  EXPECT_DOUBLE_EQ(HybridVector::Dot(a, b), 32.0);
  HybridVector c(4, 0);
  EXPECT_DEATH(HybridVector::Dot(a, c), "dense_.size\\(\\) == hybrid.dense_.size\\(\\)");
}

TEST(HybridVectorTest, SparseDotMatchesKeysAndSortsOnce) {
  HybridVector a;
  a.AddSparse(5, 2.0);
  a.AddSparse(9, 1.0);
  HybridVector b;
  b.AddSparse(9, 3.0);
  b.AddSparse(2, 1.0);
  EXPECT_TRUE(a.sorted());
  EXPECT_FALSE(b.sorted());
  // Only key 9 is in both: 1.0 * 3.0 = 3.0.
  EXPECT_DOUBLE_EQ(HybridVector::Dot(a, b), 3.0);
  EXPECT_TRUE(a.sorted());
  EXPECT_TRUE(b.sorted());
  EXPECT_EQ(b.sparse()[0].first, 2u);
  // Longer against shorter, keys beyond the other's end.
  HybridVector c;
  for (uint64_t k : {1, 2, 5, 7, 9, 11}) c.AddSparse(k, 10.0);
  // Keys 5 and 9 of a each meet a 10.0 in c: 2*10 + 1*10 = 30, in either argument order.
  EXPECT_DOUBLE_EQ(HybridVector::Dot(a, c), 30.0);
  EXPECT_DOUBLE_EQ(HybridVector::Dot(c, a), 30.0);
}

TEST(HybridVectorTest, ElementAccessRunsIntoSparsePart) {
  HybridVector v(4, 0);
  v.AddSparse(100, 1.5);
  v.AddSparse(50, 2.5);
  v[1] = 7;
  EXPECT_EQ(v.size(), 6u);
  EXPECT_EQ(v.dense()[1], 7.0);
  // Indices 0 to 3 are dense, and 4 and 5 are the sparse entries in the order added, so index 5 is
  // key 50.
  EXPECT_EQ(v[5], 2.5);
  v[4] = -1;
  EXPECT_EQ(v.sparse()[0].second, -1.0);
  EXPECT_DEATH(v[6] = 0, "Check failed");
  // Shrinking the dense part to 2 moves the sparse entries down to indices 2 and 3.
  v.Assign(2, 0.5);
  EXPECT_EQ(v.size(), 4u);
  EXPECT_EQ(v[1], 0.5);
  EXPECT_EQ(v[2], -1.0);
}

TEST(HybridVectorTest, MessageRoundTripAndUnsortedKeys) {
  HybridVectorPB pb;
  auto* e = pb.add_sparse();
  e->set_index(7);
  e->set_value(1.0);
  e = pb.add_sparse();
  e->set_index(3);
  e->set_value(2.0);
  pb.add_dense(0.5);
  HybridVector v;
  v.FromMessage(pb);
  EXPECT_FALSE(v.sorted());
  EXPECT_EQ(v[0], 0.5);
  EXPECT_EQ(v[1], 1.0);

  HybridVectorPB out;
  out.add_dense(99);  // cleared first
  v.ToMessage(&out);
  // No Dot has reordered the sparse part and the dense 99 is cleared, so the bytes match the
  // input.
  EXPECT_EQ(out.SerializeAsString(), pb.SerializeAsString());

  HybridVector w;
  w.AddSparse(3, 4.0);
  EXPECT_DOUBLE_EQ(HybridVector::Dot(Dense({2.0}), Dense({3.0})), 6.0);
  HybridVector v1 = v;
  HybridVector w1 = Dense({1.0});
  w1.AddSparse(3, 4.0);
  // The dense parts give 0.5 * 1.0, and key 3 in both gives 2.0 * 4.0, for 8.5 in all.
  EXPECT_DOUBLE_EQ(HybridVector::Dot(v1, w1), 0.5 + 8.0);
  EXPECT_TRUE(v1.sorted());
  // Keys compare as unsigned: 2^63 is above 1.
  HybridVectorPB big;
  big.add_sparse()->set_index(1);
  big.add_sparse()->set_index(uint64_t{1} << 63);
  v.FromMessage(big);
  EXPECT_TRUE(v.sorted());
}

}  // namespace
}  // namespace morva_base
