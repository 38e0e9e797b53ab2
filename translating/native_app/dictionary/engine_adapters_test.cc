// The real engines behind the state's factories: values cross the adapters
// unchanged, and data the engines' constructors would die on makes the
// factories return null instead.
#include "translating/native_app/dictionary/engine_adapters.h"

#include <fstream>
#include <iterator>
#include <string>

#include "absl/strings/str_join.h"
#include "gtest/gtest.h"
#include "nlp/lexmora/vesk/decoder/decoder_options.pb.h"
#include "nlp/lexmora/vesk/decoder/testing/options_writer.h"
#include "nlp/lexmora/vesk/nmt_decoder/nmt_decoder_options.pb.h"

namespace translating::native_app::mergeddict {
namespace {

// LV_SOURCE_ROOT comes from the build, and the directory holds a small English-to-Spanish model.
const std::string kModelDir =
    std::string(LV_SOURCE_ROOT) + "/nlp/lexmora/vesk/nmt_decoder/data/en_es_small";

// A missing file gives an empty string, which SetUp catches for the graph.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Parses two modes, checks the converted values, then drives a decoder through mode changes and a
// decode.
TEST(PhraseEnginesTest, OptionsParseWithValueChecksAndDecodersNeedTheTextMode) {
  const TranslationEngines engines = RealTranslationEngines();
  vesk::fixtures::ModeSettings text;
  text.pt_weight = -2.5f;
  text.lm_weight = {-1, -1, -40};
  text.jump_width = 3;
  vesk::fixtures::ModeSettings camera = text;
  camera.mode = vesk::DecoderModeOptions::CAMERA;
  camera.jump_width = 0;
  PhraseDecoderOptions options;
  ASSERT_TRUE(engines.phrase_options_parser(
      vesk::fixtures::Blob(vesk::fixtures::MakeOptions({text, camera})), &options));
  // The text mode's settings land under key 1.
  ASSERT_EQ(options.modes.count(1), 1u);
  EXPECT_EQ(options.modes.at(1).pt_weight, -2.5f);
  EXPECT_EQ(options.modes.at(1).jump_width, 3);
  EXPECT_EQ(options.modes.at(1).lm_weight.size(), 3u);

  // A beam the search cannot take is refused by the parser; a truncated
  // blob too.
  vesk::fixtures::ModeSettings bad = text;
  // A zero cardinality beam makes the parse fail.
  bad.beamsize_cardinality = 0;
  PhraseDecoderOptions untouched;
  EXPECT_FALSE(engines.phrase_options_parser(
      vesk::fixtures::Blob(vesk::fixtures::MakeOptions({bad})), &untouched));
  // Neither refused parse may write to untouched.
  EXPECT_FALSE(engines.phrase_options_parser("99:abc", &untouched));

  std::unique_ptr<PhraseDecoder> decoder = engines.phrase_decoder(options);
  ASSERT_NE(decoder, nullptr);
  EXPECT_FALSE(decoder->SetMode(2));  // no speech mode in the options
  // The failed SetMode(2) left the decoder in text mode, whose jump width is 3.
  EXPECT_EQ(decoder->mode_options().jump_width, 3);
  const std::vector<PhraseToken> tokens = {{0, "good"}, {1, "morning"}, {2, "cat"}};
  const PhraseTable table = {{"good morning", {{"buenos dias", 0.5f}}}};
  // Key 0 holds the camera settings, whose jump width of 0 keeps the output in source order.
  ASSERT_TRUE(decoder->SetMode(0));  // monotone: pieces in source order
  const std::vector<PhrasePiece> pieces = decoder->Decode(tokens, table, false);
  // "good morning" matches the one table entry as a single piece; "cat" has no entry and comes
  // back as its own text.
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0].source_start, 0);
  EXPECT_EQ(pieces[0].source_count, 2);
  EXPECT_EQ(pieces[0].text, "buenos dias");
  EXPECT_EQ(pieces[1].source_start, 2);
  EXPECT_EQ(pieces[1].source_count, 1);
  EXPECT_EQ(pieces[1].text, "cat");

  EXPECT_EQ(decoder->mode_options().jump_width, 0);

  // Without key 1 the factory refuses the options rather than crashing.
  options.modes.erase(1);
  EXPECT_EQ(engines.phrase_decoder(options), nullptr);
}

// Loads the small model's files and sets options that fit it: two LSTM layers of 64 nodes, and
// vocabularies of 262 and 266.
class NmtEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    graph_ = ReadFile(kModelDir + "/model.img");
    src_ = ReadFile(kModelDir + "/src_vocab.txt");
    trg_ = ReadFile(kModelDir + "/trg_vocab.txt");
    wpm_ = ReadFile(kModelDir + "/src_wordpiece_model.pb");
    ASSERT_FALSE(graph_.empty());
    options_.set_num_lstms(2);
    options_.set_num_nodes(64);
    options_.set_src_vocab_size(262);
    options_.set_trg_vocab_size(266);
    options_.set_max_length_factor(2.0f);
    options_.set_num_buckets(4);
    options_.set_min_length(4);
    options_.set_log_length_factor(0.7f);
    options_.set_batch_size(16);
  }
  // Only a view of the string's bytes, so the blocks are valid only while the fixture's strings
  // are alive.
  static ModelBlock Block(const std::string& bytes) {
    return {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
  }
  NmtModelBlocks Blocks() const {
    NmtModelBlocks blocks;
    blocks.options = &options_;
    blocks.graph = Block(graph_);
    blocks.src_vocab = Block(src_);
    blocks.trg_vocab = Block(trg_);
    blocks.src_wordpieces = Block(wpm_);
    return blocks;
  }
  std::string graph_, src_, trg_, wpm_;
  nlp::NMTDecoderOptions options_;
};

TEST_F(NmtEngineTest, TrainedModelDecodesOnTheCallersPool) {
  std::unique_ptr<NmtDecoder> decoder = RealTranslationEngines().nmt_decoder(Blocks());
  ASSERT_NE(decoder, nullptr);
  // Runs each task on the calling thread and counts it, which shows that decoding uses the pool it
  // was given.
  struct InlinePool : ThreadPool {
    void Schedule(std::function<void()> task) override {
      ++scheduled;
      task();
    }
    int scheduled = 0;
  } pool;
  std::vector<std::unique_ptr<offline::DecodeOut>> outputs;
  const std::string m = "\xE2\x96\x81";  // the word-start mark
  decoder->Decode({m + "we " + m + "want " + m + "nineteen " + m + "houses",
                   m + "the " + m + "car " + m + "is " + m + "big"},
                  &pool, &outputs);
  ASSERT_EQ(outputs.size(), 2u);
  EXPECT_EQ(absl::StrJoin(outputs[0]->tokens, " "),
            m + "queremos " + m + "dieci n uev e " + m + "casas");
  EXPECT_EQ(absl::StrJoin(outputs[1]->tokens, " "), m + "el " + m + "coch e " + m + "es " + m + "grande");
  // At least one task went through the caller's pool.
  EXPECT_GT(pool.scheduled, 0);
}

// Each case spoils one thing in an otherwise valid set, and each must give null instead of a fatal
// constructor.
TEST_F(NmtEngineTest, BadBlocksGiveNoDecoder) {
  struct Case {
    const char* name;
    std::function<void(NmtModelBlocks*, nlp::NMTDecoderOptions*)> spoil;
  };
  const std::string short_graph = graph_.substr(0, graph_.size() / 2);
  // A vocabulary file given as the word-piece model has to fail the word-piece check.
  const std::string other_pieces = ReadFile(kModelDir + "/trg_vocab.txt");
  const Case cases[] = {
      {"no options", [](NmtModelBlocks* b, nlp::NMTDecoderOptions*) { b->options = nullptr; }},
      {"truncated graph",
       [&](NmtModelBlocks* b, nlp::NMTDecoderOptions*) { b->graph = Block(short_graph); }},
      {"three layers", [](NmtModelBlocks*, nlp::NMTDecoderOptions* o) { o->set_num_lstms(3); }},
      {"no buckets", [](NmtModelBlocks*, nlp::NMTDecoderOptions* o) { o->set_num_buckets(0); }},
      {"word pieces are no model",
       [&](NmtModelBlocks* b, nlp::NMTDecoderOptions*) { b->src_wordpieces = Block(other_pieces); }},
  };
  for (const Case& c : cases) {
    // Each case works on its own copy of the options, so a spoiler that changes them leaves the
    // fixture's options intact for later cases.
    nlp::NMTDecoderOptions options = options_;
    NmtModelBlocks blocks = Blocks();
    blocks.options = &options;
    c.spoil(&blocks, &options);
    EXPECT_EQ(RealTranslationEngines().nmt_decoder(blocks), nullptr) << c.name;
  }
}

}  // namespace
}  // namespace translating::native_app::mergeddict
