/*
 * Tests MergedDictState end to end over dictionaries built in memory by the fixtures. Each test
 * builds its files and loads them through StateTest::Load, which runs Setup, AddFile and Init on a
 * fresh state. It then checks Init's result, the derived fields the accessors expose, or what
 * Translate returns. The fake engines count the decoders they build in counters_ and answer neural
 * requests from nmt_pieces_, so a test fills nmt_pieces_ before it loads. The fixture keeps every
 * file buffer alive, because the state reads segment data in place.
 */
#include "translating/native_app/dictionary/mergeddictstate.h"

#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/file/file_helpers.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "absl/strings/match.h"
#include "nlp/components/component_utilities.h"
#include "i18n/languages/internal/languages.h"
#include "nlp/lexmora/vesk/decoder/decoder_options.pb.h"
#include "nlp/lexmora/vesk/nmt_decoder/testing/wordpiece_model_writer.h"
#include "platform/android/testing/log_capture.h"
#include "translating/native_app/dictionary/container_format.h"
#include "translating/native_app/dictionary/testing/fake_engines.h"
#include "translating/native_app/dictionary/testing/segment_payload_writer.h"
#include "translating/native_app/dictionary/testing/state_dictionary.h"

namespace translating::native_app::mergeddict {
namespace {

using fixtures::BuildStateDictionary;
using fixtures::ExtraSegment;
using fixtures::StateDictionary;
using fixtures::StateDictionaryOptions;
using offline::service::ExecutionInfo;
using ::testing::HasSubstr;
using ::testing::Not;

// Builds an extra segment of the given type and payload for the fixture dictionary; target_side
// puts it on the target side, and minor goes into the segment spec, where the decoder-options
// tests use it to pick the options version.
ExtraSegment Extra(uint16_t type, const std::string& payload, bool target_side = false,
                   uint8_t minor = 0) {
  ExtraSegment e;
  e.spec.type = type;
  e.spec.minor = minor;
  e.spec.payload = payload;
  e.target_side = target_side;
  return e;
}

// The Language value of a code, returned as int for the decoder-options fields; the lookup's own
// return value is ignored.
int Lang(const std::string& code) {
  i18n::languages::Language l;
  i18n::languages::LanguageFromCode(code, &l);
  return l;
}

// Serialized decoder options for the given pair with a single TEXT mode carrying text_todo, passed
// through fixtures::CountedBlob to form the options segment's payload.
std::string DecoderOptionsBlob(int src, int trg, const std::string& text_todo) {
  vesk::DecoderOptions proto;
  proto.set_src_lang(src);
  proto.set_trg_lang(trg);
  auto* text = proto.add_mode_options();
  text->set_mode(vesk::DecoderModeOptions::TEXT);
  text->set_preproc_todo(text_todo);
  return fixtures::CountedBlob(proto.SerializeAsString());
}

class StateTest : public ::testing::Test {
 protected:
  // Loads the files (in this order) into a fresh state.
  bool Load(const std::vector<std::string>& files, const std::string& src = "en",
            const std::string& trg = "es", bool use_nmt = true,
            const std::string& fallback = "", const std::string& nmt_rr = "",
            const std::string& stt_rr = "") {
    // A new state on every call, so a test may load several dictionaries in turn; each state gets
    // fake engines that see nmt_pieces_ and counters_.
    state_ = std::make_unique<MergedDictState>(fixtures::FakeEngines(nmt_pieces_, &counters_));
    state_->Setup(src, trg, use_nmt, fallback, nmt_rr, stt_rr);
    for (const std::string& f : files) {
      // A deque's push_back never moves the strings already stored, so the pointers handed to
      // AddFile earlier stay valid for the state's whole life, as the state requires.
      buffers_.push_back(f);
      state_->AddFile(reinterpret_cast<const uint8_t*>(buffers_.back().data()),
                      static_cast<uint32_t>(buffers_.back().size()));
    }
    // The state stays in state_ even when Init fails, so a test can still read its fields and call
    // Translate after a failed load.
    return state_->Init();
  }
  bool Load(const StateDictionaryOptions& options, bool use_nmt = true) {
    return Load(BuildStateDictionary(options).Files(), options.src, options.trg, use_nmt);
  }
  std::string Translate(const std::string& text, int* kind = nullptr, bool split = false,
                        const std::string& trg_code = "es") {
    std::string translation;
    ExecutionInfo info;
    // The source language is always "en"; no transliteration or lexicon is requested. kind is -1
    // when the call sets no kind at all.
    state_->Translate(false, "en", trg_code, text, split, &translation, nullptr, &info, nullptr);
    if (kind != nullptr) *kind = info.has_kind() ? info.kind() : -1;
    return translation;
  }
  std::string WriteFile(const std::string& name, const std::string& content) {
    // The path is returned even when writing fails; the EXPECT then marks the test as failed.
    const std::string path = ::testing::TempDir() + "/state_test_" + name;
    EXPECT_TRUE(file::WriteFile(path, content.data(), content.size()));
    return path;
  }

  // Source-to-target pairs the fake neural decoder answers with; they must be set before Load
  // creates the engines.
  std::map<std::string, std::string> nmt_pieces_;
  fixtures::EngineCounters counters_;
  std::deque<std::string> buffers_;
  std::unique_ptr<MergedDictState> state_;
};

TEST_F(StateTest, PhraseBasedRoadTranslatesWordByWord) {
  ASSERT_TRUE(Load(StateDictionaryOptions()));
  // Init builds all kNumPhraseDecoders decoders.
  EXPECT_EQ(counters_.phrase_decoders, 4);
  // en is the lower code of the pair, so en to es is direction 0.
  EXPECT_EQ(state_->direction(), 0);
  EXPECT_EQ(state_->nmt_decoder(), nullptr);
  int kind = 0;
  // With no neural segments, the phrase road translates, and the kind says why.
  EXPECT_EQ(Translate("hello world", &kind), "hola mundo");
  EXPECT_EQ(kind, offline::service::PHRASE_BASED_NO_NEURAL_MODEL);
  // Defaults without an options segment and without a target LM.
  const PhraseModeOptions& text = state_->decoder_options().modes.at(kTextMode);
  // With no options segment, these are DefaultDecoderOptions' values; with no target LM, the
  // weights are empty and lm is null.
  EXPECT_EQ(text.pt_weight, -1.0f);
  EXPECT_EQ(text.beamsize_cardinality, 100);
  EXPECT_EQ(text.beamsize_coverage, 7);
  EXPECT_TRUE(text.lm_weight.empty());
  EXPECT_EQ(state_->decoder_options().lm, nullptr);
  for (int mode : {kCameraMode, kTextMode, kSpeechMode}) {
    EXPECT_EQ(state_->decoder_options().modes.at(mode).preproc_todo, kDefaultPhraseTodo);
  }
  // The default todo list tokenises: punctuation comes off the words.
  platform::ScopedAndroidLogCapture capture;
  EXPECT_EQ(Translate("Hello world!"), "Hola mundo!");
  EXPECT_EQ(capture.CountContaining("Could not find component"), 0);
  // No neural options are present, so the state reports kDefaultVersionId.
  EXPECT_EQ(state_->VersionId(), "20171219-0730_N");
}

TEST_F(StateTest, OcrIndexNeedsTwoSourceWordLists) {
  ASSERT_TRUE(Load(StateDictionaryOptions()));
  std::string cache;
  // The default fixture holds both source word lists, so the cache is written.
  EXPECT_TRUE(state_->WriteOcrCache("en", "es", 0, &cache));
  StateDictionaryOptions one;
  one.one_source_list = true;
  ASSERT_TRUE(Load(one));
  EXPECT_FALSE(state_->WriteOcrCache("en", "es", 0, &cache));
}

TEST_F(StateTest, UnloadedAndEmptyRequests) {
  // A state that was never set up or loaded returns the text unchanged and leaves the kind unset.
  MergedDictState empty(fixtures::FakeEngines());
  std::string translation = "x";
  ExecutionInfo info;
  empty.Translate(false, "en", "es", "as is", false, &translation, nullptr, &info, nullptr);
  EXPECT_EQ(translation, "as is");
  EXPECT_FALSE(info.has_kind());
  ASSERT_TRUE(Load(StateDictionaryOptions()));
  int kind = 0;
  // Empty text gives an empty translation and sets no kind.
  EXPECT_EQ(Translate("", &kind), "");
  EXPECT_EQ(kind, -1);
  // A null translation touches nothing.
  state_->Translate(false, "en", "es", "hello", false, nullptr, nullptr, &info, nullptr);
  EXPECT_FALSE(info.has_kind());
}

TEST_F(StateTest, DirectionAndEncodingsFollowTheCodes) {
  StateDictionaryOptions reverse;
  reverse.src = "es";
  reverse.trg = "en";
  ASSERT_TRUE(Load(reverse));
  // es is the higher code, so es to en is direction 1.
  EXPECT_EQ(state_->direction(), 1);

  // A pair of one language keeps direction 0.
  StateDictionaryOptions same;
  same.trg = "en";
  ASSERT_TRUE(Load(same));
  EXPECT_EQ(state_->direction(), 0);

  // Both orders of one pair, so the lower code is the source once and the target once.
  for (const auto& [src, trg] : {std::pair<std::string, std::string>{"en", "es"}, {"es", "en"}}) {
    StateDictionaryOptions two;
    two.src = src;
    two.trg = trg;
    two.two_encodings = true;
    ASSERT_TRUE(Load(two));
    // The first Encoding is the lower code's, the second the higher's.
    const std::vector<SegmentEntry>& rows = state_->segments();
    std::vector<const uint8_t*> encodings;
    for (const SegmentEntry& row : rows) {
      // Each segment starts with its 16-bit type.
      if (ReadU16(row.segment) == kEncoding) encodings.push_back(row.segment);
    }
    ASSERT_EQ(encodings.size(), 2u);
    const bool lower_is_source = src < trg;
    EXPECT_EQ(state_->dict().src_encoding.charactersize(), 1u);
    EXPECT_EQ(state_->dict().src_encoding.segment(),
              encodings[lower_is_source ? 0 : 1]);
    EXPECT_EQ(state_->dict().trg_encoding.segment(),
              encodings[lower_is_source ? 1 : 0]);
  }
}

// An update segment whose payload XORs the table into one that sends
// "hello" to "gato" (and "cat" to "hola": the target words stay).
ExtraSegment UpdateFor(const StateDictionary& dict, const StateDictionaryOptions& options) {
  // The same dictionary with two translations changed; its table is the state the update must
  // produce.
  StateDictionaryOptions changed = options;
  changed.translations[0].second = "gato";
  changed.translations[4].second = "hola";
  const StateDictionary target = BuildStateDictionary(changed);
  // Both tables sit right behind the file header of "from".
  const std::string old_table = dict.from.substr(48, dict.table_length);
  const std::string new_table = target.from.substr(48, target.table_length);
  // The payload is the new table without its first 32 bytes. From toff on, each byte is XORed with
  // the old table's byte, so XORing the payload over the old table yields the new bytes there.
  std::string payload = new_table.substr(32);
  // toff is read from bytes 36 to 39 of the old table.
  const uint32_t toff = ReadU32(reinterpret_cast<const uint8_t*>(old_table.data()) + 36);
  for (size_t i = toff; i < old_table.size(); ++i) payload[i - 32] ^= old_table[i];
  ExtraSegment update = Extra(kSegUpdateLangA, payload);
  // The update's numbering starts at 2 and ends at the dictionary's src_next, the same numbering
  // the second table below is given.
  update.spec.firstnum = 2;
  update.spec.nextnum = dict.src_next;
  return update;
}

TEST_F(StateTest, UpdatePatchAppliesOnlyOverASingleTable) {
  StateDictionaryOptions options;
  const StateDictionary plain = BuildStateDictionary(options);
  options.update = {UpdateFor(plain, options)};
  const StateDictionary patched = BuildStateDictionary(options);

  // One table before it: patched.
  ASSERT_TRUE(Load(patched.Files()));
  EXPECT_EQ(Translate("hello world"), "gato mundo");
  // No table before it (update file first): ignored.
  ASSERT_TRUE(Load({patched.update, patched.both, patched.from}));
  EXPECT_EQ(Translate("hello world"), "hola mundo");
  // Two tables before it: ignored.
  StateDictionaryOptions two = options;
  // A second table segment: the plain table without its first 32 bytes, numbered like the update.
  // With two tables before the update, there is no single table to patch.
  ExtraSegment second = Extra(kTranslatesLangA, plain.from.substr(48 + 32, plain.table_length - 32));
  second.spec.firstnum = 2;
  second.spec.nextnum = plain.src_next;
  two.extra = {second};
  ASSERT_TRUE(Load(BuildStateDictionary(two).Files()));
  EXPECT_EQ(Translate("hello world"), "hola mundo");
}

TEST_F(StateTest, UpdateClaimingMoreThanItHoldsIsIgnored) {
  StateDictionaryOptions options;
  const StateDictionary plain = BuildStateDictionary(options);
  ExtraSegment update = UpdateFor(plain, options);
  // Bytes 4 to 7 of the payload now claim an offset close to 2^32, far past the segment's end. The
  // update is dropped, yet the load still succeeds with the unpatched table.
  WriteU32(reinterpret_cast<uint8_t*>(&update.spec.payload[4]), 0xFFFFFF00u);  // uoff
  options.update = {update};
  ASSERT_TRUE(Load(BuildStateDictionary(options).Files()));
  EXPECT_EQ(Translate("hello world"), "hola mundo");
}

TEST_F(StateTest, DecoderOptionsRewriteUppOnlyInVersionOneZero) {
  struct Case {
    uint8_t minor;
    std::string todo, expected;
  } cases[] = {{0, "upp:lc", "upp_noseg:lc"}, {1, "upp:lc", "upp:lc"}, {0, "uppx:lc", "uppx:lc"},
               {0, "", kDefaultPhraseTodo}};
  for (const Case& c : cases) {
    StateDictionaryOptions options;
    options.extra = {Extra(kSegDecoderOptionsLangA, DecoderOptionsBlob(Lang("en"), Lang("es"), c.todo), false,
                           c.minor)};
    ASSERT_TRUE(Load(options)) << c.todo;
    EXPECT_EQ(state_->decoder_options().modes.at(kTextMode).preproc_todo, c.expected);
  }
  // Languages that are not the pair's, a truncated blob, no text mode.
  for (const std::string& blob :
       {DecoderOptionsBlob(Lang("de"), Lang("es"), "lc"), std::string("99:x"), std::string("nonsense")}) {
    StateDictionaryOptions options;
    options.extra = {Extra(kSegDecoderOptionsLangA, blob)};
    // Each of these blobs makes Init fail instead of falling back to the default options.
    EXPECT_FALSE(Load(options));
  }
}

TEST_F(StateTest, PreprocessingWithTheDecoderTodoList) {
  StateDictionaryOptions options;
  options.extra = {
      Extra(kSegDecoderOptionsLangA, DecoderOptionsBlob(Lang("en"), Lang("es"), "upp:lc"))};
  ASSERT_TRUE(Load(options));
  // At minor 0 this list is rewritten to "upp_noseg:lc"; the sentence is still tokenised, and the
  // capital and the "!" come back.
  EXPECT_EQ(Translate("Hello World!"), "Hola mundo!");
  // Words the dictionary lacks pass through; two sentences give kind 5.
  int kind = 0;
  // split_sentences is on, so the two sentences are translated separately and the kind reports
  // several sentences.
  EXPECT_EQ(Translate("Good zebra. The cat.", &kind, true), "Buenos zebra. El gato.");
  EXPECT_EQ(kind, offline::service::MULTIPLE_SENTENCES);
}

TEST_F(StateTest, LanguageModelVersionAndFingerprint) {
  StateDictionaryOptions options;
  // A target LM over the two words; the last argument is its version, where 0 and 1 load and 2
  // fails Init.
  options.extra = {fixtures::TargetLanguageModel({"hola", "mundo"}, 1)};
  ASSERT_TRUE(Load(options));
  ASSERT_NE(state_->trg_lm(), nullptr);
  // The loaded LM reaches the phrase decoders through decoder_options().lm.
  EXPECT_EQ(state_->decoder_options().lm, state_->trg_lm());
  // With no options segment, the text mode still gets three LM weights and order 3 once an LM is
  // present.
  EXPECT_EQ(state_->decoder_options().modes.at(kTextMode).lm_weight,
            (std::vector<float>{-1.0f, -1.0f, -40.0f}));
  EXPECT_EQ(state_->decoder_options().modes.at(kTextMode).lm_order, 3);
  EXPECT_EQ(Translate("hello world"), "hola mundo");

  options.extra = {fixtures::TargetLanguageModel({"hola"}, 0)};
  EXPECT_TRUE(Load(options));
  options.extra = {fixtures::TargetLanguageModel({"hola"}, 2)};
  EXPECT_FALSE(Load(options));
  ExtraSegment renamed = fixtures::TargetLanguageModel({"hola"}, 1);
  const size_t at = renamed.spec.payload.find("Thumbprint");
  ASSERT_NE(at, std::string::npos);
  // Changing one letter of the "Thumbprint" key in the payload makes Init fail.
  renamed.spec.payload[at + 9] = 'x';
  options.extra = {renamed};
  EXPECT_FALSE(Load(options));
}

TEST_F(StateTest, CompletenessChecks) {
  struct Case {
    std::string src, trg;
    std::vector<ExtraSegment> extra;
    bool ok;
  } cases[] = {
      {"en", "zh", {}, false},                                              // no C2C
      {"en", "zh", {Extra(kSegC2CLangB, fixtures::C2CPayload({{1, 2}}, {{1, 2}}, {}, {{1, 1}}))},
       false},                                                              // only type 27
      {"en", "zh", {Extra(kSegC2CLangA, fixtures::C2CPayload({{1, 2}}, {{1, 2}}, {}, {{1, 1}}))},
       true},
      {"ja", "en", {}, false},                                              // no segmentation
      {"ja", "en", {Extra(kSourceSegmentationLangA, fixtures::U32Payload(1))}, true},
      {"ja", "en", {Extra(kSourceSegmentationLangA, fixtures::U32Payload(0))}, false},
      {"pt-BR", "en", {}, true},
      // Letter case does not matter: ZH needs the conversion, JA its segmenter.
      {"ZH", "en", {}, false},
      {"en", "zh-TW", {}, false},
      {"JA", "en", {}, false},
      {"JA", "en", {Extra(kSourceSegmentationLangA, fixtures::U32Payload(1))}, true},
  };
  for (const Case& c : cases) {
    StateDictionaryOptions options;
    options.src = c.src;
    options.trg = c.trg;
    options.extra = c.extra;
    // The message names the pair and how many extra segments it had.
    EXPECT_EQ(Load(options), c.ok) << c.src << ">" << c.trg << " " << c.extra.size();
  }
}

TEST_F(StateTest, CompoundSplitterHeader) {
  struct Case {
    std::string payload;
    uint32_t size;
    bool ok;
  } cases[] = {
      // Bytes 8-15 double as the numbering words: keep firstnum <= nextnum.
      {std::string("length=1a:xy\xff\xff\xff\xff"), 0, true},  // parse warning
      {std::string("size=3:xyz\0\0\xff\xff\xff\xff", 16), 0, true},  // load warning
      {std::string("length=99:xy\xff\xff\xff\xff"), 0, false},  // past the segment
  };
  // A header that does not parse or a model that does not load still lets Init succeed, with size
  // 0 and no decompounder in the pipeline. A length past the segment's end fails Init.
  for (const Case& c : cases) {
    StateDictionaryOptions options;
    options.extra = {Extra(kSegCompoundSplitterModelA, c.payload)};
    EXPECT_EQ(Load(options), c.ok) << c.payload;
    if (c.ok) {
      EXPECT_EQ(state_->compound_splitter_model_size(), c.size);
      EXPECT_THAT(state_->preprocessor_spec(), Not(HasSubstr("PreprocDecompounder")));
    }
  }
}

// A model read from the file travels as one length-counted raw value, so
// bytes that spell a component spec (here a reorderer at an address of the
// file's choosing) never become a spec of their own.
TEST_F(StateTest, FileBytesCannotAddAReordererSpec) {
  const std::string forged =
      ",PreprocWordReorderer/reorder_mobile_sort_enes:spec=\"MobileSortReordering/"
      "reorder_mobile_sort_enes:model_data_address=1000:model_data_size=8\":"
      "use_singleton_factory=false,";
  StateDictionaryOptions options;
  options.extra = {Extra(kSegCompoundSplitterModelA, fixtures::CompoundSplitterPayload(forged))};
  // The load's result is not checked; only the preprocessor spec it builds is examined.
  Load(options);
  std::set<std::string> specs;
  std::string error;
  // The spec must still split into components; the forged text must stay inside the one
  // decompounder's value.
  ASSERT_TRUE(SplitComponentSpecs(state_->preprocessor_spec(), &specs, &error)) << error;
  int decompounders = 0;
  for (const std::string& spec : specs) {
    EXPECT_FALSE(absl::StartsWith(spec, "PreprocWordReorderer")) << spec;
    decompounders += absl::StartsWith(spec, "PreprocDecompounder") ? 1 : 0;
  }
  EXPECT_EQ(decompounders, 1);
}

TEST_F(StateTest, PreprocessorSpecHasTheBaseComponentsAndTheReorderer) {
  // The base spec's length is pinned, so the reorderer's text below can be checked as the part
  // that follows it.
  EXPECT_EQ(std::string(kBasePreprocessorSpec).size(), 659u);
  StateDictionaryOptions options;
  // A six-byte model, so the spec's model_data_size must read 6.
  options.extra = {Extra(kSegReorderModelLangA, fixtures::SizedPayload("model!"))};
  // The reordering component is not part of this build: the spec names it
  // and the pipeline cannot be built.
  EXPECT_FALSE(Load(options));
  const std::string& spec = state_->preprocessor_spec();
  EXPECT_EQ(spec.substr(0, 659), kBasePreprocessorSpec);
  EXPECT_THAT(spec, HasSubstr("PreprocWordReorderer/reorder_mobile_sort_enes:spec=\""
                              "MobileSortReordering/reorder_mobile_sort_enes:model_data_address="));
  EXPECT_THAT(spec, HasSubstr(":model_data_size=6\":use_singleton_factory=false,"));
  // A size past the segment's end.
  std::string sized = fixtures::SizedPayload("model!");
  // The first byte of the size now claims 100 bytes, more than the payload holds, so Init fails.
  sized[0] = 100;
  options.extra = {Extra(kSegReorderModelLangA, sized)};
  EXPECT_FALSE(Load(options));
}

TEST_F(StateTest, RuleFiles) {
  const StateDictionary dict = BuildStateDictionary(StateDictionaryOptions());
  // An empty rule file fails, since ReadRuleFile refuses files of 0 bytes; a missing path fails
  // the same way.
  EXPECT_FALSE(Load(dict.Files(), "en", "es", true, "", "", WriteFile("empty", "")));
  EXPECT_FALSE(Load(dict.Files(), "en", "es", true, "", "", "/no/such/rules"));
  // Fallback rules that do not parse as a rule set fail Init.
  EXPECT_FALSE(Load(dict.Files(), "en", "es", true, WriteFile("bad", "\xff\xff not a rule set")));
  // Fallback rules are read only with neural translation on.
  EXPECT_TRUE(Load(dict.Files(), "en", "es", false, "/no/such/rules"));
  // A state whose load failed answers with the text as it is.
  ASSERT_FALSE(Load(dict.Files(), "en", "es", true, "/no/such/rules"));
  EXPECT_EQ(Translate("hello"), "hello");
}

TEST_F(StateTest, NeuralSegmentsNeedTheirCompanions) {
  const std::string model = SerializeWordPieceModel(morva_nmt::fixtures::MarkedModel({"x"}));
  nlp::NMTDecoderOptions nmt;
  nmt.set_src_lang(i18n::languages::ENGLISH);
  nmt.set_preproc_todo("upp_noseg:lc");
  nmt.set_model_version("v7");
  // The five neural segments, all of which a neural decoder needs; the loop below removes each of
  // the first four in turn.
  const std::vector<ExtraSegment> all = {
      Extra(kSegSrcWPMModelLangA, fixtures::SizedPayload(model)),
      Extra(kSegSrcWPMVocabLangA, fixtures::SizedPayload("src vocab")),
      Extra(kSegTrgWPMVocabLangA, fixtures::SizedPayload("trg vocab")),
      Extra(kSegNMTDecOptionsLangA, fixtures::SizedPayload(nmt.SerializeAsString())),
      Extra(kSegNMTGraphLangA, fixtures::SizedPayload("graph"))};
  nmt_pieces_ = {{"hello", "hola"}, {"world", "mundo"}};
  StateDictionaryOptions options;
  options.extra = all;
  ASSERT_TRUE(Load(options));
  ASSERT_NE(state_->nmt_decoder(), nullptr);
  // The version id is the neural options' model_version followed by "_N".
  EXPECT_EQ(state_->VersionId(), "v7_N");
  // Neural segments add the word-piece component to the preprocessing spec, with the model passed
  // as binary data.
  EXPECT_THAT(state_->preprocessor_spec(), HasSubstr("PreprocWordPieceModelMobile/wpm:model_pb_str=#BINDATA#"));
  int kind = 0;
  // The fake decoder translates the pieces through nmt_pieces_, and the kind reports the neural
  // road.
  EXPECT_EQ(Translate("Hello World", &kind), "Hola mundo");
  EXPECT_EQ(kind, offline::service::NEURAL);
  // The diagnostic query: the version id, kind present and unset.
  EXPECT_EQ(Translate("hcgwvnoujaesif", &kind), "v7_N");
  EXPECT_EQ(kind, 0);
  // Nothing the decoder knows: the preprocessed (lower-cased) source comes
  // back, not the raw sentence.
  EXPECT_EQ(Translate("ZEBRA", &kind), "Zebra");
  // Without neural translation the graph is not used.
  ASSERT_TRUE(Load(options, false));
  EXPECT_EQ(state_->nmt_decoder(), nullptr);
  EXPECT_EQ(Translate("hcgwvnoujaesif"), "hcgwvnoujaesif");

  // The graph, the fifth segment, is left out of this loop.
  for (size_t missing = 0; missing < 4; ++missing) {
    options.extra = all;
    options.extra.erase(options.extra.begin() + missing);
    EXPECT_FALSE(Load(options)) << missing;
  }
  options.extra = all;
  // Options bytes that do not parse as NMTDecoderOptions fail Init.
  options.extra[3] = Extra(kSegNMTDecOptionsLangA, fixtures::SizedPayload("\xff\xff\xff"));
  EXPECT_FALSE(Load(options));
}

}  // namespace
}  // namespace translating::native_app::mergeddict
