/*
 * Pins the wire behaviour of the graph messages. NodePB's repeated in_edge is accepted packed or
 * unpacked and written unpacked. An unregistered extension-range field survives a round trip, and
 * MergeFrom is checked on graphs.
 */
#include <string>

#include "gtest/gtest.h"
#include "nlp/morva/base/graph.pb.h"
#include "nlp/morva/base/hybrid_vector.pb.h"

namespace morva_base {
namespace {

// Takes byte values directly, so bytes above 0x7F need no escapes or casts.
std::string Bytes(std::initializer_list<unsigned char> b) { return std::string(b.begin(), b.end()); }

TEST(GraphMessagesTest, PackedRepeatedIntsParseAndAreWrittenUnpacked) {
  NodePB packed, unpacked;
  ASSERT_TRUE(packed.ParseFromString(Bytes({0x12, 0x03, 0x01, 0x02, 0x7F})));
  ASSERT_TRUE(unpacked.ParseFromString(Bytes({0x10, 0x01, 0x10, 0x02, 0x10, 0x7F})));
  ASSERT_EQ(packed.in_edge_size(), 3);
  EXPECT_EQ(packed.in_edge(2), 127);
  EXPECT_EQ(packed.SerializeAsString(), unpacked.SerializeAsString());
  EXPECT_EQ(packed.SerializeAsString(), Bytes({0x10, 0x01, 0x10, 0x02, 0x10, 0x7F}));
}

TEST(GraphMessagesTest, UnregisteredExtensionsAndMergeOfGraphs) {
  // Field 150 is in the extension range but registered nowhere.
  const std::string wire = Bytes({0x08, 0x02, 0xB0, 0x09, 0x05});
  EdgePB e;
  ASSERT_TRUE(e.ParseFromString(wire));
  EXPECT_EQ(e.id(), 2);
  EXPECT_EQ(e.SerializeAsString(), wire);

  GraphPB a, b;
  a.add_node()->set_id(1);
  b.add_node()->set_id(2);
  b.add_edge()->set_id(3);
  // MergeFrom appends repeated elements, so a ends with its own node plus b's node and b's single
  // edge.
  a.MergeFrom(b);
  EXPECT_EQ(a.node_size(), 2);
  EXPECT_EQ(a.edge_size(), 1);
  EXPECT_TRUE(a.IsInitialized());
  EXPECT_EQ(a.GetTypeName(), "morva_base.GraphPB");
  EXPECT_EQ(HybridVectorPB::SparsePB().GetTypeName(), "morva_base.HybridVectorPB.SparsePB");
}

}  // namespace
}  // namespace morva_base
