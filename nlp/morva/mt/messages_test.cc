// Wire behaviour of the feature-function, decoder, chart and graph-extension
// messages, including that their extensions are registered at load.
#include <cstring>
#include <string>

#include "gtest/gtest.h"
#include "nlp/morva/base/graph.pb.h"
#include "nlp/morva/mt/chart.pb.h"
#include "nlp/morva/mt/decoder_spec.pb.h"
#include "nlp/morva/mt/ff_spec.pb.h"
#include "nlp/morva/mt/ff_spec_extensions.pb.h"
#include "nlp/morva/mt/mt_graph.pb.h"
#include "nlp/morva/nlp/nlp_graph.pb.h"

namespace morva_mt {
namespace {

// Builds a string byte by byte from unsigned values, so bytes above 0x7F can be listed as plain
// hex without narrowing errors in a char initializer list.
std::string Bytes(std::initializer_list<unsigned char> b) { return std::string(b.begin(), b.end()); }

// Copies the eight bytes of the double in host order; these equal the protobuf wire form of a
// double, which is little-endian, on a little-endian host.
std::string Double(double d) {
  std::string s(8, '\0');
  memcpy(&s[0], &d, 8);
  return s;
}

// A negative value is sign-extended to 64 bits before varint encoding, so -1 fills nine bytes of
// 0xFF and a final 0x01 after the one-byte tag 0x08 (field 1, varint).
TEST(ChartMessagesTest, NegativeSpanStartTakesTenBytes) {
  ChartEdgePB::Span span;
  span.set_start(-1);
  const std::string wire = Bytes({0x08, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01});
  EXPECT_EQ(span.SerializeAsString(), wire);
  ChartEdgePB::Span back;
  ASSERT_TRUE(back.ParseFromString(wire));
  EXPECT_EQ(back.start(), -1);
}

// Tag 0x38 is field 7 as a varint; 13 lies outside the enum, so the parser keeps it as an unknown
// field. has_type() stays false, type() gives the default, and serialising writes the original
// bytes back unchanged.
TEST(ChartMessagesTest, PhraseTypeOutsideRangeIsUnknown) {
  TrgPhrasePB trg;
  ASSERT_TRUE(trg.ParseFromString(Bytes({0x0A, 0x01, 'x', 0x38, 0x0D})));
  EXPECT_FALSE(trg.has_type());
  EXPECT_EQ(trg.type(), TrgPhrasePB::TYPE_0);
  EXPECT_EQ(trg.words(0), "x");
  EXPECT_EQ(trg.SerializeAsString(), Bytes({0x0A, 0x01, 'x', 0x38, 0x0D}));
  // ParseFromString clears the message first, so the words from the first parse are gone; 12 is a
  // declared value and becomes the typed field.
  ASSERT_TRUE(trg.ParseFromString(Bytes({0x38, 0x0C})));
  EXPECT_EQ(trg.type(), TrgPhrasePB::TYPE_12);
}

TEST(ChartMessagesTest, ChartEdgeExtensionParsesTyped) {
  morva_base::EdgePB edge;
  ChartEdgePB* chart = edge.MutableExtension(chart_edge);
  chart->mutable_src()->add_words("a");
  chart->mutable_span()->set_end(1);
  chart->set_score(0.5);
  // A second MutableExtension returns the submessage already present and keeps the fields just
  // set.
  edge.MutableExtension(chart_edge);
  morva_base::NodePB node;
  // Asking for the mutable extension marks it present even with no fields set, so the node
  // serialises a zero-length entry for it.
  node.MutableExtension(chart_node);
  morva_base::EdgePB back;
  ASSERT_TRUE(back.ParseFromString(edge.SerializeAsString()));
  ASSERT_TRUE(back.HasExtension(chart_edge));
  EXPECT_EQ(back.GetExtension(chart_edge).src().words(0), "a");
  EXPECT_EQ(back.GetExtension(chart_edge).score(), 0.5);
  // Field 400, wire type 2: tag varint 0x82 0x19.
  EXPECT_EQ(node.SerializeAsString(), Bytes({0x82, 0x19, 0x00}));
}

// Fields with declared defaults that were never set are not written, so the default config is zero
// bytes, and after parsing empty input each getter returns its declared default.
TEST(DecoderSpecTest, DefaultConfigIsEmptyOnTheWire) {
  DecoderSpec::Config config;
  EXPECT_EQ(config.SerializeAsString(), "");
  DecoderSpec::Config back;
  ASSERT_TRUE(back.ParseFromString(""));
  EXPECT_EQ(back.beam(), 1e20f);
  EXPECT_TRUE(back.use_rest_cost());
  EXPECT_EQ(back.phrase_bigram_budget(), -1);
  EXPECT_EQ(back.max_jump_width(), 4);
  EXPECT_EQ(back.beamsize_cardinality(), 100);
  EXPECT_EQ(back.beamsize_coverage(), 10);
  EXPECT_EQ(back.heap_factor(), 2);
  EXPECT_EQ(back.max_blocks(), 2);
  EXPECT_EQ(back.aux_limit(), 100);
  // GetTypeName gives the full name: package, outer message and nested message.
  EXPECT_EQ(back.GetTypeName(), "morva_mt.DecoderSpec.Config");
}

// max_jump_width is field 3 (tag 0x18); like any negative varint, -1 takes ten bytes.
TEST(DecoderSpecTest, NegativeJumpWidthAndMerge) {
  DecoderSpec::Config config;
  config.set_max_jump_width(-1);
  EXPECT_EQ(config.SerializeAsString(),
            Bytes({0x18, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}));

  DecoderSpec::Config only;
  only.set_pruning_mode(3);
  DecoderSpec::Config target;
  // MergeFrom copies only the fields set in the source, so max_jump_width stays unset and the
  // output is field 9 (0x48) alone.
  target.MergeFrom(only);
  EXPECT_EQ(target.pruning_mode(), 3);
  EXPECT_FALSE(target.has_max_jump_width());
  EXPECT_EQ(target.SerializeAsString(), Bytes({0x48, 0x03}));
}

TEST(FFSpecTest, OfflineLmExtensionOnConfig) {
  FFSpec::FF::Config config;
  EXPECT_FALSE(config.HasExtension(offline_lm_spec));
  // GetExtension on an absent extension returns a default instance and does not mark the extension
  // present.
  const FFOfflineLmSpec& absent = config.GetExtension(offline_lm_spec);
  EXPECT_FALSE(absent.has_lm_file());
  EXPECT_EQ(absent.lm_pointer(), "");
  EXPECT_EQ(absent.ngram_order(), 0u);

  FFOfflineLmSpec* lm = config.MutableExtension(offline_lm_spec);
  lm->set_lm_pointer(Bytes({1, 2, 3, 4}));
  lm->set_ngram_order(3);
  // Field 300 (tag 0xE2 0x12), length 8: field 2 then field 3.
  const std::string wire = Bytes({0xE2, 0x12, 0x08, 0x12, 0x04, 1, 2, 3, 4, 0x18, 0x03});
  EXPECT_EQ(config.SerializeAsString(), wire);
  FFSpec::FF::Config back;
  ASSERT_TRUE(back.ParseFromString(wire));
  ASSERT_TRUE(back.HasExtension(offline_lm_spec));
  EXPECT_EQ(back.GetExtension(offline_lm_spec).ngram_order(), 3u);
}

TEST(FFSpecTest, LexReordDefaultsAndUnregisteredExtension) {
  // Field 200 with an empty message, then unregistered field 150 (varint 5).
  const std::string wire = Bytes({0xC2, 0x0C, 0x00, 0xB0, 0x09, 0x05});
  // Field 200 matches a registered extension and parses into it; field 150 has none and is kept as
  // an unknown field.
  FFSpec::FF ff;
  ASSERT_TRUE(ff.ParseFromString(wire));
  ASSERT_TRUE(ff.HasExtension(lex_reord_spec));
  const FFLexReordSpec& lex = ff.GetExtension(lex_reord_spec);
  // The extension arrived as an empty message, so every getter returns its declared default.
  EXPECT_EQ(lex.value_2(), -1);
  EXPECT_EQ(lex.value_3(), 20971520);
  EXPECT_EQ(lex.value_4(), 500);
  EXPECT_EQ(lex.value_5(), 2.0);
  EXPECT_EQ(lex.value_7(), 52428800);
  EXPECT_EQ(lex.value_8(), 0.1f);
  EXPECT_EQ(FFForcedSpec().value_1(), 6);
  EXPECT_EQ(FFLMConfigSpec().value_5(), -2);
  // The registered extension first, then the unknown field.
  EXPECT_EQ(ff.SerializeAsString(), wire);
  FFSpec::FF again;
  // The order from 134 is stable: parsing the output again and serialising gives the same bytes.
  ASSERT_TRUE(again.ParseFromString(ff.SerializeAsString()));
  EXPECT_TRUE(again.HasExtension(lex_reord_spec));
  EXPECT_EQ(again.SerializeAsString(), ff.SerializeAsString());
}

TEST(FFSpecTest, OpaqueLmConfigItemsRoundTrip) {
  // text_1 "a", items_3 {field 1 "zz"}, items_4 {field 9 varint 1},
  // items_3 {}, value_5 7, flag_6 true.
  const std::string wire = Bytes({0x0A, 0x01, 'a', 0x1A, 0x04, 0x0A, 0x02, 'z', 'z', 0x22, 0x02,
                                  0x48, 0x01, 0x1A, 0x00, 0x28, 0x07, 0x30, 0x01});
  FFLMConfigSpec spec;
  // Repeated fields keep their order within each field; serialising writes fields by number, so
  // the second, empty items_3 moves ahead of items_4 in the expected bytes below.
  ASSERT_TRUE(spec.ParseFromString(wire));
  EXPECT_EQ(spec.items_3_size(), 2);
  EXPECT_EQ(spec.items_4_size(), 1);
  EXPECT_EQ(spec.SerializeAsString(),
            Bytes({0x0A, 0x01, 'a', 0x1A, 0x04, 0x0A, 0x02, 'z', 'z', 0x1A, 0x00, 0x22, 0x02,
                   0x48, 0x01, 0x28, 0x07, 0x30, 0x01}));
  FFLMConfigSpec merged = spec;
  // MergeFrom appends repeated fields, so merging the message into a copy of itself gives 2 + 2 =
  // 4 items_3 entries.
  merged.MergeFrom(spec);
  EXPECT_EQ(merged.items_3_size(), 4);
}

TEST(FFSpecTest, PackedWeightsEqualUnpacked) {
  FF packed, unpacked;
  // The packed form is field 2 as length-delimited (0x12) with 16 bytes, two doubles; the unpacked
  // form repeats tag 0x11 (field 2, 64-bit) once per value. The parser accepts both.
  ASSERT_TRUE(packed.ParseFromString(Bytes({0x12, 0x10}) + Double(0.5) + Double(-2)));
  ASSERT_TRUE(unpacked.ParseFromString(Bytes({0x11}) + Double(0.5) + Bytes({0x11}) + Double(-2)));
  ASSERT_EQ(packed.weights_size(), 2);
  EXPECT_EQ(packed.weights(1), -2.0);
  // Both inputs give the same output, so the encoding of the output does not depend on the input
  // form.
  EXPECT_EQ(packed.SerializeAsString(), unpacked.SerializeAsString());

  FF moved(std::move(packed));
  EXPECT_EQ(moved.weights_size(), 2);
}

// Extensions nest: nlp_edge and nlp_hyperedge sit side by side on one EdgePB, and mt_edge sits on
// NLP_EdgePB inside it.
TEST(GraphExtensionsTest, NlpEdgeAndHyperedgeWithMtEdge) {
  morva_base::EdgePB edge;
  morva_nlp::NLP_EdgePB* nlp_edge = edge.MutableExtension(morva_nlp::nlp_edge);
  nlp_edge->set_text_2("t");
  MT_EdgePB* mt = nlp_edge->MutableExtension(mt_edge);
  mt->mutable_src_phrase()->add_words("s");
  mt->mutable_trg_phrase()->add_words("t");
  mt->mutable_span()->set_begin(1);
  mt->mutable_span()->set_end(2);
  edge.MutableExtension(morva_nlp::nlp_hyperedge)->mutable_rule()->set_value_2(4);

  morva_base::EdgePB back;
  ASSERT_TRUE(back.ParseFromString(edge.SerializeAsString()));
  ASSERT_TRUE(back.HasExtension(morva_nlp::nlp_edge));
  ASSERT_TRUE(back.HasExtension(morva_nlp::nlp_hyperedge));
  const morva_nlp::NLP_EdgePB& e = back.GetExtension(morva_nlp::nlp_edge);
  ASSERT_TRUE(e.HasExtension(mt_edge));
  EXPECT_EQ(e.GetExtension(mt_edge).src_phrase().words(0), "s");
  EXPECT_EQ(e.GetExtension(mt_edge).span().end(), 2);
  EXPECT_EQ(back.GetExtension(morva_nlp::nlp_hyperedge).rule().value_2(), 4);

  morva_base::GraphPB graph;
  // A negative value_1 is written and read back through the mt_graph extension on GraphPB.
  graph.MutableExtension(mt_graph)->add_items()->set_value_1(-5);
  morva_base::GraphPB graph_back;
  ASSERT_TRUE(graph_back.ParseFromString(graph.SerializeAsString()));
  EXPECT_EQ(graph_back.GetExtension(mt_graph).items(0).value_1(), -5);
}

TEST(GraphExtensionsTest, PackedFlagsUnknownKindAndUnknownNodeField) {
  MT_NodePB node;
  // Three packed flags (tag 0x12, length 3) parse into three entries, but serialising writes one
  // unpacked 0x10 entry per flag, so the two forms do not round-trip byte for byte.
  ASSERT_TRUE(node.ParseFromString(Bytes({0x12, 0x03, 0x01, 0x00, 0x01})));
  ASSERT_EQ(node.flags_2_size(), 3);
  EXPECT_EQ(node.SerializeAsString(), Bytes({0x10, 0x01, 0x10, 0x00, 0x10, 0x01}));

  morva_nlp::RulePB::Token token;
  // Kind 3 lies outside the enum, so, as with the phrase type above, it is kept unknown and
  // written back unchanged.
  ASSERT_TRUE(token.ParseFromString(Bytes({0x0A, 0x01, 'w', 0x10, 0x03})));
  EXPECT_FALSE(token.has_kind());
  EXPECT_EQ(token.kind(), morva_nlp::RulePB::Token::KIND_1);
  EXPECT_EQ(token.SerializeAsString(), Bytes({0x0A, 0x01, 'w', 0x10, 0x03}));

  morva_nlp::NLP_NodePB nlp_node;
  // Field 7 has no declaration on NLP_NodePB and is kept as an unknown field.
  ASSERT_TRUE(nlp_node.ParseFromString(Bytes({0x38, 0x05})));
  EXPECT_EQ(nlp_node.SerializeAsString(), Bytes({0x38, 0x05}));
  // Field 100 is the registered MT node.
  ASSERT_TRUE(nlp_node.ParseFromString(Bytes({0xA2, 0x06, 0x02, 0x10, 0x01})));
  EXPECT_TRUE(nlp_node.HasExtension(mt_node));
  EXPECT_EQ(nlp_node.GetExtension(mt_node).flags_2_size(), 1);
}

}  // namespace
}  // namespace morva_mt
