/*
 * Checks that ValidateNmtModel turns each broken part of a model, its options or its vocabularies
 * into a false result with a readable error. Each case starts from a valid Fixture, breaks one
 * thing, and compares the start of the returned error with the text of the failed check. It also
 * checks that exactly one error line reaches the Android log. Validate rewrites the image from the
 * model and repoints the spec on every call, so a mutation must happen before Validate is called.
 * The last two tests reuse the pointers that Validate left in the spec.
 */
#include "nlp/lexmora/vesk/nmt_decoder/model_validator.h"

#include <functional>
#include <limits>
#include <string>

#include "gtest/gtest.h"
#include "nlp/lexmora/vesk/nmt_decoder/nmt_decoder_options.pb.h"
#include "nlp/lexmora/vesk/nmt_decoder/testing/model_image_writer.h"
#include "platform/android/testing/log_capture.h"

namespace morva_nmt {
namespace {

// These feed the finite-value checks on the options' length factors and on the block ranges.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// A valid model of N = 4, S = 10, V = 12 with its options and vocabularies;
// each case breaks one thing.
struct Fixture {
  // The shape agrees with the spec values set in the constructor, so the encoder embedding holds
  // 10 * 4 = 40 values; the shape-mismatch case raises S to 11 and expects 44 against those 40.
  fixtures::RawModel model = fixtures::RandomModel({4, 10, 12}, 3);
  // Each text has exactly as many entries as its argument: the too-long and too-short cases pass
  // 11 and see 11 in the error.
  std::string src_vocab = fixtures::VocabText(10);
  std::string trg_vocab = fixtures::VocabText(12);
  // When true, Validate passes no target text, so the 10-entry source vocabulary must also cover
  // the V = 12 output ids, which it cannot.
  bool shared_vocab = false;
  size_t cut = 0;  // bytes dropped from the end of the image
  std::string image;
  BatchDecoderSpec spec;

  Fixture() {
    spec.num_lstms = 2;
    spec.num_nodes = 4;
    // The qualified names set the word counts kept in GraphDecoderSpec; the unqualified
    // src_vocab_size and trg_vocab_size set in Validate are the byte lengths of the vocabulary
    // texts.
    spec.GraphDecoderSpec::src_vocab_size = 10;
    spec.GraphDecoderSpec::trg_vocab_size = 12;
    spec.max_length_factor = 2.0f;
    spec.num_buckets = 3;
    spec.min_length = 2;
    spec.log_length_factor = 0.5f;
    spec.batch_size = 8;
  }

  std::string Validate() {
    // The spec points into image, which this Fixture owns, so those pointers hold only until the
    // next Validate call or the Fixture's end.
    image = fixtures::WriteModelImage(model);
    image.resize(image.size() - cut);
    spec.model_data = reinterpret_cast<const uint8_t*>(image.data());
    spec.model_size = image.size();
    spec.src_vocab_data = src_vocab.data();
    spec.src_vocab_size = src_vocab.size();
    // A null pointer with size 0 is how a shared vocabulary is passed; a null pointer with a
    // nonzero size is rejected (AbsentTargetWithBytesIsRejected).
    spec.trg_vocab_data = shared_vocab ? nullptr : trg_vocab.data();
    spec.trg_vocab_size = shared_vocab ? 0 : trg_vocab.size();
    std::string error;
    // Returning "ok" on success makes a wrongly accepted case show up as a prefix mismatch that
    // prints "ok".
    return ValidateNmtModel(spec, &error) ? "ok" : error;
  }
};

TEST(ModelValidatorTest, AcceptsAValidModelAndLogsNothing) {
  platform::ScopedAndroidLogCapture log;
  Fixture f;
  EXPECT_EQ(f.Validate(), "ok");
  // Success must be silent, because the ERROR line is written only for a rejection.
  EXPECT_TRUE(log.lines().empty());
}

// Each row gives a mutation and the check text that must begin the error; values such as "(40 vs.
// 44)" follow the check text where the validator reports them.
TEST(ModelValidatorTest, RejectsWithoutCrashing) {
  const struct {
    const char* name;
    std::function<void(Fixture*)> mutate;
    const char* error_prefix;
  } cases[] = {
      {"buckets", [](Fixture* f) { f->spec.num_buckets = 0; }, "spec_.num_buckets > 0"},
      {"too many buckets", [](Fixture* f) { f->spec.num_buckets = 2147483647; },
       "num_buckets <= 4096 (2147483647)"},
      {"min length", [](Fixture* f) { f->spec.min_length = 1; }, "spec_.min_length > 1"},
      {"log factor NaN", [](Fixture* f) { f->spec.log_length_factor = kNaN; },
       "log_length_factor finite and > 0"},
      {"length factor inf", [](Fixture* f) { f->spec.max_length_factor = kInf; },
       "max_length_factor finite and > 0"},
      {"lstms", [](Fixture* f) { f->spec.num_lstms = 3; }, "spec_.num_lstms == 2"},
      {"nodes", [](Fixture* f) { f->spec.num_nodes = 0; }, "0 < num_nodes <= 11008"},
      {"nodes too wide", [](Fixture* f) { f->spec.num_nodes = 11009; },
       "0 < num_nodes <= 11008"},
      {"target words", [](Fixture* f) { f->spec.GraphDecoderSpec::trg_vocab_size = -12; },
       "spec_.trg_vocab_size > 0"},
      {"negative size",
       [](Fixture* f) {
         // The size written for this block is replaced by a negative count, which the block reader
         // must reject before using it as a length.
         f->model[kEncEmb].override_size = true;
         f->model[kEncEmb].size_field = -40;
       },
       "ReadGraphDataBlock(current_address, remain_size, &enc_emb_min"},
      {"overflowing size",
       [](Fixture* f) {
         f->model[kAttenU].override_size = true;
         // A size of INT32_MAX runs past the bytes left in the image, so the read of this block
         // fails.
         f->model[kAttenU].size_field = std::numeric_limits<int32_t>::max();
       },
       "ReadGraphDataBlock(current_address, remain_size, &atten_u_min"},
      {"shape mismatch", [](Fixture* f) { f->spec.GraphDecoderSpec::src_vocab_size = 11; },
       "enc_emb_size == spec_.src_vocab_size * spec_.num_nodes (40 vs. 44)"},
      {"NaN activation range", [](Fixture* f) { f->model[kEncEmb].min = kNaN; },
       "clamp_min_ == dec_emb_min"},
      {"infinite activation range",
       [](Fixture* f) { f->model[kEncEmb].max = f->model[kDecEmb].max = kInf; },
       "activation range finite"},
      {"NaN bias range", [](Fixture* f) { f->model[kSoftmaxB].max = kNaN; },
       "softmax_b range finite"},
      {"collapsed LSTM range",
       [](Fixture* f) {
         // A range whose min and max are both 0 has no width, and the LSTM range check rejects it.
         for (int b : {1, 2, 3, 4, 5, 10, 11, 12}) f->model[b].min = f->model[b].max = 0.0f;
       },
       "LSTM range finite"},
      {"byte 0 in a restricted block", [](Fixture* f) { f->model[kEncLstm1Trans].data[7] = 0; },
       "enc_lstm_1_trans free of byte 0 (value 7)"},
      {"byte 0 in softmax weights", [](Fixture* f) { f->model[kSoftmaxWTrans].data[0] = 0; },
       "softmax_w_trans free of byte 0"},
      {"bias beyond the accumulator",
       [](Fixture* f) {
         // A weight range this narrow gives very small quantisation steps, and the softmax check
         // named "softmax bias" rejects the model.
         f->model[kSoftmaxWTrans].min = -1e-30f;
         f->model[kSoftmaxWTrans].max = 1e-30f;
       },
       "softmax bias"},
      {"truncated padding", [](Fixture* f) { f->cut = 1; },
       "ReadGraphDataBlock(current_address, remain_size, &softmax_b_min"},
      {"bytes after the image", [](Fixture* f) { f->model[kSoftmaxB].data.resize(16); },
       "softmax_b_size == spec_.trg_vocab_size (16 vs. 12)"},
      {"source vocabulary missing", [](Fixture* f) { f->src_vocab.clear(); },
       "source vocabulary present"},
      {"source vocabulary too long", [](Fixture* f) { f->src_vocab = fixtures::VocabText(11); },
       "source vocabulary entries <= src_vocab_size (11 vs. 10)"},
      {"target vocabulary too short", [](Fixture* f) { f->trg_vocab = fixtures::VocabText(11); },
       "target vocabulary entries >= trg_vocab_size (11 vs. 12)"},
      {"shared vocabulary too short", [](Fixture* f) { f->shared_vocab = true; },
       "target vocabulary entries >= trg_vocab_size (10 vs. 12)"},
      {"target special id beyond V",
       [](Fixture* f) { f->trg_vocab = "a\nb\nc\nd\ne\nf\ng\nh\ni\nj\nk\nl\n<s>\n</s>\n<unk>\n"; },
       "target special ids < trg_vocab_size (12, 13, 14 vs. 12)"},
      {"bad prior", [](Fixture* f) { f->src_vocab = "<s>\tx\n</s>\n<unk>\n"; },
       "source vocabulary: strings::safe_strtof"},
      {"target without </s>", [](Fixture* f) { f->trg_vocab = "<s>\n<unk>\n"; },
       "target vocabulary: -1 != eos_id_"},
  };
  for (const auto& c : cases) {
    platform::ScopedAndroidLogCapture log;
    Fixture f;
    c.mutate(&f);
    const std::string error = f.Validate();
    // Only the prefix is compared because the validator adds the values involved after the check
    // text.
    EXPECT_EQ(error.substr(0, strlen(c.error_prefix)), c.error_prefix) << c.name << ": " << error;
    ASSERT_EQ(log.lines().size(), 1u) << c.name;
    // Priority 6 is the Android log's ERROR level.
    EXPECT_EQ(log.lines()[0].priority, 6) << c.name;
    EXPECT_NE(log.lines()[0].text.find("Invalid neural model: " + error), std::string::npos);
  }
}

// Validate runs first only so that the spec holds valid model and source pointers; the test then
// sets a null target with 5 bytes.
TEST(ModelValidatorTest, AbsentTargetWithBytesIsRejected) {
  Fixture f;
  f.Validate();
  f.spec.trg_vocab_data = nullptr;
  f.spec.trg_vocab_size = 5;
  std::string error;
  EXPECT_FALSE(ValidateNmtModel(f.spec, &error));
  EXPECT_EQ(error, "target vocabulary size 0 when absent");
}

// A record that sets only the shape leaves the batching fields at 0, so the first failure reported
// is the bucket count, shown with its value.
TEST(ModelValidatorTest, OptionsWithOnlyTheShapeFailOnBuckets) {
  Fixture f;
  f.Validate();
  nlp::NMTDecoderOptions options;
  options.set_num_lstms(2);
  options.set_num_nodes(4);
  options.set_src_vocab_size(10);
  options.set_trg_vocab_size(12);
  BatchDecoderSpec spec(options);
  // These pointers still point into f's image and source text, which live until the end of the
  // test.
  spec.model_data = f.spec.model_data;
  spec.model_size = f.spec.model_size;
  spec.src_vocab_data = f.spec.src_vocab_data;
  spec.src_vocab_size = f.spec.src_vocab_size;
  std::string error;
  EXPECT_FALSE(ValidateNmtModel(spec, &error));
  EXPECT_EQ(error, "spec_.num_buckets > 0 (0)");
}

}  // namespace
}  // namespace morva_nmt
