// Routing of requests over writer-made dictionaries with stand-in engines.
#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <set>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "absl/strings/str_cat.h"
#include "base/file/file_helpers.h"
#include "gtest/gtest.h"
#include "nlp/lexmora/vesk/nmt_decoder/nmt_decoder_options.pb.h"
#include "nlp/lexmora/vesk/nmt_decoder/testing/wordpiece_model_writer.h"
#include "translating/native_app/dictionary/mergeddictstate.h"
#include "translating/native_app/dictionary/testing/fake_engines.h"
#include "translating/native_app/dictionary/testing/segment_payload_writer.h"
#include "translating/native_app/dictionary/testing/state_dictionary.h"
#include "translating/offline/rapid_response/rapid_response_rules.pb.h"
#include "i18n/languages/internal/languages.h"
#include "nlp/lexmora/vesk/decoder/decoder_options.pb.h"

namespace translating::native_app::mergeddict {
namespace {

using fixtures::ExtraSegment;
using fixtures::StateDictionaryOptions;
using offline::service::ExecutionInfo;

// Builds an extra dictionary segment of the given type and minor number around a payload.
ExtraSegment Extra(uint16_t type, const std::string& payload, uint8_t minor = 0) {
  ExtraSegment e;
  e.spec.type = type;
  e.spec.minor = minor;
  e.spec.payload = payload;
  return e;
}

// A word-piece model that knows the letters and, through chains of
// merges, each of `words` as one marked piece.
std::string WordModel(const std::vector<std::string>& words) {
  std::vector<std::string> letters;
  for (char ch = 'a'; ch <= 'z'; ++ch) letters.push_back(std::string(1, ch));
  auto parts = morva_nmt::fixtures::MarkedModel(letters);
  // Tracks prefixes already merged, so words that share a beginning add each merge once.
  std::set<std::string> made;
  int32_t id = 100;
  for (const std::string& word : words) {
    // Each chain starts at the word-start mark and appends one letter per merge. Every merge gets
    // the next id, starting at 100.
    std::string prefix = "\xE2\x96\x81";
    for (char ch : word) {
      const std::string next = prefix + ch;
      if (made.insert(next).second) {
        morva_nmt::fixtures::AddMerge(&parts, prefix, std::string(1, ch), id++);
      }
      prefix = next;
    }
  }
  return SerializeWordPieceModel(parts);
}

// Segments for an English neural model whose word pieces cover "hello", "world", "good" and "cat",
// along with vocabularies, decoder options and a graph.
std::vector<ExtraSegment> NeuralSegments() {
  nlp::NMTDecoderOptions nmt;
  nmt.set_src_lang(i18n::languages::ENGLISH);
  nmt.set_preproc_todo("upp_noseg:lc:wpm");
  return {Extra(kSegSrcWPMModelLangA,
                fixtures::SizedPayload(WordModel({"hello", "world", "good", "cat"}))),
          Extra(kSegSrcWPMVocabLangA, fixtures::SizedPayload("v")),
          Extra(kSegTrgWPMVocabLangA, fixtures::SizedPayload("v")),
          Extra(kSegNMTDecOptionsLangA, fixtures::SizedPayload(nmt.SerializeAsString())),
          Extra(kSegNMTGraphLangA, fixtures::SizedPayload("graph"))};
}

// Runs every task on its own thread; joins them when destroyed.
class ThreadPerTaskPool : public ThreadPool {
 public:
  ~ThreadPerTaskPool() override {
    for (std::thread& t : threads_) t.join();
  }
  void Schedule(std::function<void()> task) override {
    // Counts scheduled tasks so tests can check how many batches ran.
    ++scheduled;
    threads_.emplace_back(std::move(task));
  }
  int scheduled = 0;

 private:
  std::vector<std::thread> threads_;
};

class RoutingTest : public ::testing::Test {
 protected:
  // Loads the state and fails the test when Init fails.
  void Load(const StateDictionaryOptions& options, const std::string& fallback = "",
            const std::string& nmt_rr = "", const std::string& stt_rr = "") {
    ASSERT_TRUE(TryLoad(options, fallback, nmt_rr, stt_rr));
  }
  // Builds a fresh state over fake engines, passes the rule file paths to Setup, then adds every
  // file of a dictionary built from `options`. Returns Init's result.
  bool TryLoad(const StateDictionaryOptions& options, const std::string& fallback,
               const std::string& nmt_rr, const std::string& stt_rr) {
    // The fake engines translate only these words, and `counters_` records decoder builds and the
    // longest inputs.
    state_ = std::make_unique<MergedDictState>(fixtures::FakeEngines(
        {{"hello", "hola"}, {"world", "mundo"}, {"good", "buenos"}, {".", "."}}, &counters_));
    state_->Setup(options.src, options.trg, true, fallback, nmt_rr, stt_rr);
    // Each file is stored in the deque before AddFile gets its address. A deque keeps earlier
    // strings in place as new ones are added.
    for (const std::string& f : fixtures::BuildStateDictionary(options).Files()) {
      buffers_.push_back(f);
      state_->AddFile(reinterpret_cast<const uint8_t*>(buffers_.back().data()),
                      static_cast<uint32_t>(buffers_.back().size()));
    }
    return state_->Init();
  }
  // Translates through the public entry point with decoders not created per call. Sets `kind` to
  // -1 when the request reports no kind.
  std::string Translate(const std::string& text, int* kind, bool split = true,
                        const std::string& src = "en", const std::string& trg = "es") {
    std::string translation;
    ExecutionInfo info;
    state_->Translate(false, src, trg, text, split, &translation, nullptr, &info, nullptr);
    *kind = info.has_kind() ? info.kind() : -1;
    return translation;
  }
  // Writes the bytes to a file in the test temp dir and returns its path for Setup.
  std::string RuleFile(const std::string& name, const std::string& bytes) {
    const std::string path = ::testing::TempDir() + "/routing_" + name;
    EXPECT_TRUE(file::WriteFile(path, bytes.data(), bytes.size()));
    return path;
  }

  fixtures::EngineCounters counters_;
  // Holds the bytes of every added dictionary file for the fixture's life.
  std::deque<std::string> buffers_;
  std::unique_ptr<MergedDictState> state_;
};

// One state with all three rule files shows each road, and shows that a mixed request keeps the
// sentence order.
TEST_F(RoutingTest, RuleFilesChangeRoadsAndOutputs) {
  offline::FallbackToPBRules fallback;
  // A limit of one source word sends single-word sentences to the phrase-based road.
  fallback.add_rules()->set_max_src_words(1);
  offline::NMTRapidResponseRules nmt_rr;
  auto* fix = nmt_rr.add_rules();
  fix->set_source("world");
  fix->set_bad_target("mundo");
  fix->set_good_target("planeta");
  fix->set_attention_threshold(0.5f);
  offline::STTRapidResponseRules stt;
  auto* answer = stt.add_rules();
  answer->set_source("good morning");
  answer->set_target("muy buenos");

  StateDictionaryOptions options;
  options.extra = NeuralSegments();
  Load(options, RuleFile("fallback", fallback.SerializeAsString()),
       RuleFile("nmt_rr", nmt_rr.SerializeAsString()), RuleFile("stt", stt.SerializeAsString()));
  int kind = 0;
  // Neural road with its post-edit.
  EXPECT_EQ(Translate("hello world", &kind), "hola planeta");
  EXPECT_EQ(kind, offline::service::NEURAL);
  // One word: the fallback rules send it to the phrase-based road.
  EXPECT_EQ(Translate("cat", &kind), "gato");
  EXPECT_EQ(kind, offline::service::PHRASE_BASED_BY_FALLBACK_RULE);
  // The speech rule answers the whole sentence.
  EXPECT_EQ(Translate("good morning", &kind), "muy buenos");
  EXPECT_EQ(kind, offline::service::SPEECH_RULE_ANSWER);
  // Mixed roads keep the sentence order.
  EXPECT_EQ(Translate("Hello world. cat", &kind), "Hola planeta. gato");
  EXPECT_EQ(kind, offline::service::MULTIPLE_SENTENCES);
}

// A rule file the state cannot use fails the load, and the log names the
// file, what it should hold and why; a named pipe is refused at once.
TEST_F(RoutingTest, UnusableRuleFilesAreNamedInTheLog) {
  // Removes any pipe left by an earlier run, since mkfifo fails if the path exists.
  const std::string fifo = ::testing::TempDir() + "/routing_fifo";
  unlink(fifo.c_str());
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Each case pairs an unusable path with the reason the log must give for it.
  const struct {
    std::string path;
    const char* why;
  } cases[] = {
      {RuleFile("empty", ""), "(whole-text answer rules) is empty"},
      {RuleFile("junk", "junk junk"), "does not hold valid whole-text answer rules"},
      {fifo, "(whole-text answer rules) is a named pipe, not a regular file"},
      {::testing::TempDir(), "(whole-text answer rules) is a directory, not a regular file"},
      {::testing::TempDir() + "/routing_none",
       "(whole-text answer rules) cannot be opened: No such file or directory"},
  };
  for (const auto& c : cases) {
    ::testing::internal::CaptureStderr();
    // Only the speech rule path is set, so every failure comes from that one file.
    EXPECT_FALSE(TryLoad(StateDictionaryOptions(), "", "", c.path)) << c.path;
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Rule file " + c.path + " " + c.why), std::string::npos) << log;
  }
  unlink(fifo.c_str());
}

// Options without length buckets: sentences of more than
// kMinNeuralChunkPieces (16) pieces are decoded in chunks.
TEST_F(RoutingTest, LongSentencesAreDecodedInBoundedChunks) {
  // Default options yield kMinNeuralChunkPieces as the chunk size.
  EXPECT_EQ(MaxNeuralSentencePieces(nlp::NMTDecoderOptions()), kMinNeuralChunkPieces);
  nlp::NMTDecoderOptions buckets;
  buckets.set_min_length(4);
  buckets.set_log_length_factor(0.7f);
  buckets.set_num_buckets(4);
  // 40 buckets push the bucketed length past the cap, so the clamp returns kMaxNeuralChunkPieces.
  EXPECT_EQ(MaxNeuralSentencePieces(buckets), 31u);  // 32 with "</s>"
  buckets.set_num_buckets(40);
  EXPECT_EQ(MaxNeuralSentencePieces(buckets), kMaxNeuralChunkPieces);

  StateDictionaryOptions options;
  options.extra = NeuralSegments();
  Load(options);
  // Joins n copies of `unit` with `blank` between them.
  auto repeat = [](const std::string& unit, int n, const std::string& blank) {
    std::string out;
    for (int i = 0; i < n; ++i) out += (i > 0 ? blank : "") + unit;
    return out;
  };
  const struct {
    std::string text, translation;
    int kind;
  } cases[] = {
      // 16 pieces: one input, as before.
      {repeat("hello world", 8, " "), repeat("hola mundo", 8, " "), offline::service::NEURAL},
      // 40 pieces, cut where words begin; the short sentence is untouched.
      {"Hello world. " + repeat("hello world", 20, " ") + " ",
       "Hola mundo. " + repeat("hola mundo", 20, " "), offline::service::MULTIPLE_SENTENCES},
      // One word of 28 pieces ("\u2581cat" and 27 letters), cut inside; the
      // untranslated chunks are copied.
      {repeat("cat", 10, ""), "catcatcatcatcatcat catcatcatcat", offline::service::NEURAL},
  };
  for (const auto& c : cases) {
    int kind = 0;
    EXPECT_EQ(Translate(c.text, &kind), c.translation) << c.text;
    EXPECT_EQ(kind, c.kind) << c.text;
  }
  // No single neural input exceeded 16 pieces, including the chunks of long sentences.
  EXPECT_EQ(counters_.nmt_longest_input, 16);
}

// The phrase decoder counts a sentence's words in 16 bits (and passes a
// longer input through untranslated): a sentence of one word more than
// kMaxPhraseSentenceWords is decoded in two parts, no longer than that, and
// every word is translated.
TEST_F(RoutingTest, LongPhraseRoadSentencesAreDecodedInParts) {
  Load(StateDictionaryOptions());
  // One word more than the limit forces a second part of one word.
  const int words = static_cast<int>(kMaxPhraseSentenceWords) + 1;
  std::string text, want;
  for (int i = 0; i < words; ++i) {
    absl::StrAppend(&text, i > 0 ? " " : "", i % 2 == 0 ? "hello" : "cat");
    absl::StrAppend(&want, i > 0 ? " " : "", i % 2 == 0 ? "hola" : "gato");
  }
  int kind = 0;
  EXPECT_TRUE(Translate(text, &kind, false) == want);
  EXPECT_EQ(kind, offline::service::PHRASE_BASED_NO_NEURAL_MODEL);
  // The longest part handed to the phrase decoder had exactly kMaxPhraseSentenceWords words.
  EXPECT_EQ(counters_.phrase_longest_input, words - 1);
}

// Without a neural decoder the diagnostic query is not special. It is routed like any sentence and
// comes back as is.
TEST_F(RoutingTest, DiagnosticQueryWithoutNeuralModelIsTranslated) {
  Load(StateDictionaryOptions());
  int kind = 0;
  EXPECT_EQ(Translate("hcgwvnoujaesif", &kind), "hcgwvnoujaesif");
  EXPECT_EQ(kind, offline::service::PHRASE_BASED_NO_NEURAL_MODEL);
}

// Checks NumDecoders on five settings, then runs seven sentences on a pool in three batches, once
// with prebuilt decoders and once with fresh ones.
TEST_F(RoutingTest, DecoderCountsAndBatchesOnAPool) {
  struct Case {
    bool pool, create;
    // `max` is max_decoders, `n` the sentence count, and `expected` the decoder count NumDecoders
    // must return.
    int max, n, expected;
  } cases[] = {{false, false, 8, 7, 1}, {true, false, 8, 7, 4}, {true, true, 8, 7, 7},
               {true, false, 3, 7, 3},  {true, false, 3, 2, 2}};
  // The pool is only passed by address, since NumDecoders does not schedule work.
  ThreadPerTaskPool pool;
  for (const Case& c : cases) {
    DecoderWorkerOption option{c.pool ? &pool : nullptr, c.create, c.max};
    EXPECT_EQ(option.NumDecoders(c.n), c.expected);
  }

  Load(StateDictionaryOptions());
  const std::vector<absl::string_view> sentences = {"hello", "world", "good", "morning",
                                                    "cat",   "the",   "hello world"};
  const std::vector<std::string> expected = {"hola", "mundo", "buenos", "dias",
                                             "gato", "el",    "hola mundo"};
  // Each run gets its own pool, so `scheduled` counts only that run's batches.
  for (bool create : {false, true}) {
    ThreadPerTaskPool batch_pool;
    const int built_before = counters_.phrase_decoders;
    std::vector<std::string> outputs(sentences.size());
    std::vector<int32_t> indices = {0, 1, 2, 3, 4, 5, 6};
    DecoderWorkerOption option{&batch_pool, create, 3};
    state_->TranslateSentencesPB(option, sentences, indices, &outputs);
    EXPECT_EQ(outputs, expected);
    // 7 sentences with max_decoders 3 give 3 batches.
    EXPECT_EQ(batch_pool.scheduled, 3);
    // Fresh decoders are built only with create set, one per batch.
    EXPECT_EQ(counters_.phrase_decoders - built_before, create ? 3 : 0);
  }
  // Only the listed indices are written.
  std::vector<std::string> outputs(sentences.size(), "keep");
  // A default option runs a single decoder and writes only slot 1.
  state_->TranslateSentencesPB(DecoderWorkerOption(), sentences, {1}, &outputs);
  EXPECT_EQ(outputs[0], "keep");
  EXPECT_EQ(outputs[1], "mundo");
}

// The same two-character Japanese input is spaced or left whole depending on the decoder options
// segment and its minor number.
TEST_F(RoutingTest, CharacterSpacingFollowsTheOptionsVersion) {
  for (uint8_t minor : {0, 1}) {
    StateDictionaryOptions options;
    options.src = "ja";
    options.trg = "en";
    options.extra = {Extra(kSourceSegmentationLangA, fixtures::U32Payload(1))};
    // Only this run carries a decoder options segment, added with minor 1.
    if (minor == 1) {
      i18n::languages::Language ja, en;
      ASSERT_TRUE(i18n::languages::LanguageFromCode("ja", &ja));
      ASSERT_TRUE(i18n::languages::LanguageFromCode("en", &en));
      vesk::DecoderOptions proto;
      proto.set_src_lang(ja);
      proto.set_trg_lang(en);
      proto.add_mode_options()->set_mode(vesk::DecoderModeOptions::TEXT);
      options.extra.push_back(Extra(kSegDecoderOptionsLangA,
                                    fixtures::CountedBlob(proto.SerializeAsString()), 1));
    }
    Load(options);
    int kind = 0;
    // Unknown characters pass through the decoder one token each.
    const std::string out = Translate("\xe6\x97\xa5\xe6\x9c\xac", &kind, false, "ja", "en");
    // With minor 1 the two characters stay one token. Without the segment they are spaced apart.
    EXPECT_EQ(out, minor == 1 ? "\xe6\x97\xa5\xe6\x9c\xac" : "\xe6\x97\xa5 \xe6\x9c\xac")
        << int{minor};
  }
}

// Transliteration is joined from each sentence's raw output in order. A query with spaces leaves a
// pre-filled lexicon cleared.
TEST_F(RoutingTest, TransliterationIsBuiltFromTheRawOutputsInSentenceOrder) {
  StateDictionaryOptions options;
  i18n::languages::Language en, es;
  ASSERT_TRUE(i18n::languages::LanguageFromCode("en", &en));
  ASSERT_TRUE(i18n::languages::LanguageFromCode("es", &es));
  vesk::DecoderOptions proto;
  proto.set_src_lang(en);
  proto.set_trg_lang(es);
  auto* text = proto.add_mode_options();
  text->set_mode(vesk::DecoderModeOptions::TEXT);
  text->set_preproc_todo("upp:lc");
  options.extra = {Extra(kSegDecoderOptionsLangA, fixtures::CountedBlob(proto.SerializeAsString()))};
  // Target ids are fixed by the word lists: build once to learn them.
  const fixtures::StateDictionary plain = fixtures::BuildStateDictionary(options);
  const fixtures::EncodingSpec enc = fixtures::ClassLatinEncoding();
  // Maps target ids to transliteration entries 500 and 501, and leaves every other id at 0.
  std::vector<uint32_t> table(200, 0);
  table[plain.trg_ids.at(fixtures::CodeLatin(enc, "hola"))] = 500;
  table[plain.trg_ids.at(fixtures::CodeLatin(enc, "mundo"))] = 501;
  ExtraSegment translit =
      Extra(kTransliterationLangA, fixtures::BuildTransliteration({"HOLA", "MUNDO"}, 500, table).payload);
  // The segment sits on the target side and covers the numbers 500 up to, not including, 502.
  translit.target_side = true;
  translit.spec.firstnum = 500;
  translit.spec.nextnum = 502;
  options.extra.push_back(translit);
  Load(options);

  // Cat's output has no transliteration, which gives an empty piece in each case.
  struct Case {
    std::string text, transliteration;
  } cases[] = {{"Hello. Cat. World.", "HOLA  MUNDO"},  // an empty piece between two
               {"Cat. Hello.", "HOLA"}};               // leading empty pieces add nothing
  for (const Case& c : cases) {
    std::string translation, transliteration;
    ExecutionInfo info;
    std::multimap<std::string, std::string> lexicon = {{"stale", "entry"}};
    state_->Translate(false, "en", "es", c.text, true, &translation, &transliteration, &info,
                      &lexicon);
    EXPECT_EQ(transliteration, c.transliteration) << c.text;
    // A query with a space asks for no lexicon.
    EXPECT_TRUE(lexicon.empty());
  }
}

// Source conversion runs before splitting and translation, and target conversion runs only for a
// traditional Chinese target code.
TEST_F(RoutingTest, ChineseSourceIsConvertedBeforeSplitting) {
  StateDictionaryOptions options;
  options.src = "zh";
  options.trg = "en";
  // Input table 1 turns 'x' into 'h'; output table 0 turns 'h' into 'H'.
  options.extra = {Extra(kSourceSegmentationLangA, fixtures::U32Payload(1)),
                   Extra(kSegC2CLangA, fixtures::C2CPayload({{'h', 'H'}}, {{'x', 'h'}}, {},
                                                            {{1, 1}}))};
  Load(options);
  int kind = 0;
  // "xello" becomes "hello" before decoding, so it translates to "hola".
  EXPECT_EQ(Translate("xello", &kind, true, "zh", "en"), "hola");
  // "zh-Hant" converts the output back with the output tables; "zh-TW" does not.
  EXPECT_EQ(Translate("hello", &kind, true, "zh", "zh-Hant"), "Hola");
  // "zh-TW" is not treated as traditional here, so the output stays as decoded.
  EXPECT_EQ(Translate("hello", &kind, true, "zh", "zh-TW"), "hola");
}

}  // namespace
}  // namespace translating::native_app::mergeddict
