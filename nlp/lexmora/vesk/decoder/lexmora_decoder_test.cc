/*
 * Checks how LexmoraDecoderOptions parses a counted blob of the form "<count>:<message bytes>",
 * which features and weights a LexmoraDecoder builds from those options, how it switches modes,
 * and what Decode returns for small phrase tables. The helpers feed each other: ModeSettings go
 * through MakeOptions and Blob into Parse, which expects success. Tokens makes tokens whose texts
 * outlive every decoder call, and Text prints pieces as "start,length: text" so a whole result
 * compares as one string. Log captures count the lines a path must write exactly once.
 */
#include "nlp/lexmora/vesk/decoder/lexmora_decoder.h"

#include <deque>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/vlog_is_on.h"
#include "gtest/gtest.h"
#include "nlp/lexmora/vesk/decoder/testing/options_writer.h"
#include "nlp/morva/mobile/testing/lm_fixtures.h"
#include "platform/android/testing/log_capture.h"

namespace vesk {
namespace {

using fixtures::Blob;
using fixtures::MakeOptions;
using fixtures::ModeSettings;

// A parse failure is recorded against the offending blob, but the options are still returned so
// the calling test can go on.
LexmoraDecoderOptions Parse(const std::string& blob) {
  bool ok = false;
  LexmoraDecoderOptions options(blob, &ok);
  EXPECT_TRUE(ok) << blob;
  return options;
}

// Shortcut for tests that only care about mode settings; the languages come from MakeOptions' own
// defaults.
LexmoraDecoderOptions Options(const std::vector<ModeSettings>& modes) {
  return Parse(Blob(MakeOptions(modes)));
}

// Tokens whose texts live until the end of the test program.
std::vector<LexmoraToken> Tokens(const std::vector<std::string>& texts, int first_index = 0) {
  // A deque never moves existing elements on push_back, so each token can keep referring to
  // kept->back() while later texts are added; a vector could reallocate and leave earlier tokens
  // dangling.
  static std::deque<std::string>* const kept = new std::deque<std::string>();
  std::vector<LexmoraToken> tokens;
  for (const std::string& t : texts) {
    kept->push_back(t);
    // Indices count up from first_index, e.g. Tokens({"a", "b"}, 3) gives indices 3 and 4, which
    // print as "3,1: a 4,1: b".
    tokens.push_back(LexmoraToken{first_index++, kept->back()});
  }
  return tokens;
}

// Default settings with a distortion weight, so that the monotone order
// wins among equal phrase scores.
ModeSettings Monotone() {
  ModeSettings text;
  text.monotone_weight = -1.0f;
  return text;
}

std::string Text(const std::vector<LexmoraPiece>& pieces) {
  std::ostringstream out;
  out << pieces;
  return out.str();
}

TEST(LexmoraDecoderOptionsTest, ParsesTheMessageWithItsDefaults) {
  // MakeOptions({}) carries only the two languages, so the two TEXT entries added below are the
  // only mode entries and must merge into one map entry.
  DecoderOptions message = MakeOptions({});
  DecoderModeOptions* text = message.add_mode_options();
  text->set_mode(DecoderModeOptions::TEXT);
  text->add_lm_weight(1);
  text->set_preproc_todo("left:right");
  DecoderModeOptions* again = message.add_mode_options();
  again->set_mode(DecoderModeOptions::TEXT);
  again->set_pt_weight(0.5f);
  again->add_lm_weight(2);
  again->set_jump_width(7);
  const LexmoraDecoderOptions options = Parse(Blob(message));
  EXPECT_EQ(options.src_lang, fixtures::kEnglish);
  EXPECT_EQ(options.trg_lang, fixtures::kGerman);
  EXPECT_EQ(options.lm, nullptr);
  ASSERT_EQ(options.modes.size(), 1u);
  const LexmoraModeOptions& m = options.modes.at(TEXT);
  // The later message's scalars win; language-model weights accumulate.
  EXPECT_EQ(m.pt_weight, 0.5f);
  EXPECT_EQ(m.lm_weight, (std::vector<float>{1, 2}));
  EXPECT_EQ(m.jump_width, 7);
  EXPECT_EQ(m.lm_order, 3);
  EXPECT_EQ(m.beamsize_cardinality, 5);
  EXPECT_EQ(m.beamsize_coverage, 5);
  // The second entry never sets preproc_todo, yet "left:right" is gone: an unset scalar in the
  // later entry still replaces the earlier value with its default, just as lm_order 3 and both
  // beam sizes 5 come from defaults.
  EXPECT_EQ(m.preproc_todo, "");
  std::ostringstream printed;
  printed << options;
  EXPECT_EQ(printed.str(),
            "src_lang: 0\ntrg_lang: 5\nMode: TEXT\npt_weight: 0.5\nlm_weight: 1 lm_weight: 2 "
            "monotone_weight: 0\njump_width: 7\nbeamsize_cardinality: 5\nbeamsize_coverage: 5\n"
            "preproc_todo: \n");
}

// The serialized message is exactly 12 bytes, so the "12:" prefix covers it and the 0xFF bytes and
// text after it must never reach the parser. The mode entry sets no mode, yet it is found under
// TEXT.
TEST(LexmoraDecoderOptionsTest, ReadsOnlyTheCountedBytes) {
  DecoderOptions message;
  message.set_trg_lang(5);
  message.add_mode_options()->set_pt_weight(2.0f);
  message.mutable_mode_options(0)->set_beamsize_cardinality(7);
  const std::string bytes = message.SerializeAsString();
  ASSERT_EQ(bytes.size(), 12u);
  const LexmoraDecoderOptions options = Parse("12:" + bytes + "\xFF\xFF trailing: bytes");
  EXPECT_EQ(options.modes.at(TEXT).pt_weight, 2.0f);
  // The writer's blob, by hand: fields 1 (0) and 2 (5) as varints.
  EXPECT_EQ(Blob(MakeOptions({})), std::string("4:\x08\x00\x10\x05", 6));
  // Blanks and a sign around the count are accepted.
  EXPECT_EQ(Parse(" +12 :" + bytes).modes.size(), 1u);
}

// One case per failure path: a count that is not a number, a missing colon, an empty blob, a
// negative count, a count one byte past the message, bytes that are no message, an unknown source
// language, a zero beam size and a jump width too large. Each must set ok to false and log its
// reason exactly once.
TEST(LexmoraDecoderOptionsTest, MalformedBlobsFailCleanly) {
  const std::string good = MakeOptions({ModeSettings{}}).SerializeAsString();
  ModeSettings no_beam;
  no_beam.beamsize_cardinality = 0;
  DecoderOptions wide = MakeOptions({});
  // 0x80000000 is 2^31, one above the largest signed 32-bit value, so the field is rejected rather
  // than wrapping to a negative width.
  wide.add_mode_options()->set_jump_width(0x80000000u);
  struct Case {
    std::string blob;
    const char* log;
  };
  const std::vector<Case> cases = {
      {"abc:" + good, "Could not parse number from 'abc'"},
      {good, "Could not parse number from '"},
      {"", "Could not parse number from ''"},
      {"-1:" + good, "Could not parse proto buffer."},
      {std::to_string(good.size() + 1) + ":" + good, "Could not parse proto buffer."},
      {"3:\xFF\xFF\xFF", "Could not parse proto buffer."},
      {Blob(MakeOptions({ModeSettings{}}, 999, 5)), "Unknown language"},
      {Blob(MakeOptions({no_beam})), "out of range"},
      {Blob(wide), "out of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.log);
    // A fresh capture per case, so a line counted for one case cannot leak into the next.
    platform::ScopedAndroidLogCapture capture;
    // ok starts true, so the check below proves the constructor really wrote false.
    bool ok = true;
    LexmoraDecoderOptions options(c.blob, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(capture.CountContaining(c.log), 1) << capture.AllText();
  }
}

// CDEFAULT and PHRASE are always present. OFFLINE_DISTORTION appears for any nonzero monotone
// weight. In these cases OFFLINE_LM appears only when a model is attached, lm_order is 1 and there
// are three lm weights.
TEST(LexmoraDecoderTest, FeaturesFollowTheOptions) {
  std::unique_ptr<morva_mt::fixtures::TestLm> model =
      morva_mt::fixtures::BuildLm("x\t0.5\ny\t1.0\n");
  ASSERT_NE(model, nullptr);
  struct Case {
    float monotone;
    bool lm;
    int lm_order;
    size_t lm_weights;
    std::vector<std::string> names;
  };
  const std::vector<Case> cases = {
      {0, false, 3, 3, {"CDEFAULT", "PHRASE"}},
      {0.5f, false, 3, 3, {"CDEFAULT", "PHRASE", "OFFLINE_DISTORTION"}},
      {0, true, 1, 3, {"CDEFAULT", "PHRASE", "OFFLINE_LM"}},
      {-1, true, 1, 3, {"CDEFAULT", "PHRASE", "OFFLINE_LM", "OFFLINE_DISTORTION"}},
      // A model the options cannot drive is left out.
      {0, true, 1, 2, {"CDEFAULT", "PHRASE"}},
      {0, true, 2, 3, {"CDEFAULT", "PHRASE"}},
      {0, true, 0, 3, {"CDEFAULT", "PHRASE"}},
  };
  for (const Case& c : cases) {
    // The trace value is unique per case, e.g. 41 for the four-feature case and 21 for the
    // two-weight case.
    SCOPED_TRACE(c.names.size() * 10 + c.lm_order);
    ModeSettings text;
    text.pt_weight = 0.75f;
    text.monotone_weight = c.monotone;
    // c.lm_weights copies of -1, so the two-weight case shows that a model whose weight count does
    // not match is dropped.
    text.lm_weight.assign(c.lm_weights, -1.0f);
    text.lm_order = c.lm_order;
    LexmoraDecoderOptions options = Options({text});
    if (c.lm) options.lm = model->lm.get();
    LexmoraDecoder decoder(options);
    std::vector<std::string> names;
    for (const morva_mt::FF& ff : decoder.feature_specs()) names.push_back(ff.name());
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(decoder.num_features(), static_cast<int>(decoder.weights().size()));
    // Weight 0 belongs to CDEFAULT and is fixed at -100; weight 1 is the mode's pt_weight.
    EXPECT_EQ(decoder.weights()[0], -100.0);
    EXPECT_EQ(decoder.weights()[1], 0.75);
    // The language model adds three weights and distortion one, e.g. 2 + 3 + 1 = 6 for the case
    // with every feature.
    EXPECT_EQ(decoder.num_features(),
              2 + (names.size() > 2 && names[2] == "OFFLINE_LM" ? 3 : 0) + (c.monotone != 0));
  }
}

TEST(LexmoraDecoderTest, SetMode) {
  ModeSettings text;
  ModeSettings speech;
  speech.mode = DecoderModeOptions::SPEECH;
  speech.pt_weight = 3.0f;
  LexmoraDecoder decoder(Options({text, speech}));
  EXPECT_TRUE(decoder.SetMode(TEXT));
  // ModeSettings{} leaves pt_weight at its default of 1.0.
  EXPECT_EQ(decoder.mode_options().pt_weight, 1.0f);
  {
    platform::ScopedAndroidLogCapture capture;
    EXPECT_FALSE(decoder.SetMode(CAMERA));
    EXPECT_EQ(capture.CountContaining("Mode is not found."), 1);
  }
  // A refused SetMode leaves the previous mode in force.
  EXPECT_EQ(decoder.mode(), TEXT);
  EXPECT_TRUE(decoder.SetMode(SPEECH));
  EXPECT_EQ(decoder.mode(), SPEECH);
  // Switching modes also rebuilds the weight vector, so weight 1 now holds the SPEECH pt_weight of
  // 3.0.
  EXPECT_EQ(decoder.weights()[1], 3.0);
}

TEST(LexmoraDecoderDeathTest, OptionsWithoutTextModeAreRefusedByTheCaller) {
  ModeSettings camera;
  camera.mode = DecoderModeOptions::CAMERA;
  const LexmoraDecoderOptions options = Options({camera});
  // The constructor looks up the TEXT entry unconditionally, so options without one abort the
  // process; the fuzzer screens such options out before it builds a decoder.
  EXPECT_DEATH(LexmoraDecoder{options}, "Map key not found: 1");
}

TEST(LexmoraDecoderTest, SetModeRebuildsOnlyOnAChange) {
  std::unique_ptr<morva_mt::fixtures::TestLm> model =
      morva_mt::fixtures::BuildLm("x\t0.5\ny\t1.0\n");
  ASSERT_NE(model, nullptr);
  ModeSettings text;
  text.lm_weight = {-1, 0, 0};
  text.lm_order = 1;
  ModeSettings speech = text;
  speech.mode = DecoderModeOptions::SPEECH;
  LexmoraDecoderOptions options = Options({text, speech});
  options.lm = model->lm.get();
  LexmoraDecoder decoder(options);
  // Each new decoder sets its language model up once, with an INFO line.
  platform::ScopedAndroidLogCapture capture;
  // TEXT is already the current mode, so nothing is rebuilt and no line appears.
  EXPECT_TRUE(decoder.SetMode(TEXT));
  EXPECT_EQ(capture.CountContaining("offline lm loaded for language: GERMAN"), 0);
  EXPECT_TRUE(decoder.SetMode(SPEECH));
  EXPECT_EQ(capture.CountContaining("offline lm loaded for language: GERMAN"), 1);
}

TEST(LexmoraDecoderTest, IdentityPiecesWithoutATable) {
  LexmoraDecoder decoder(Options({ModeSettings{}}));
  const std::vector<LexmoraToken> tokens = Tokens({"a", "b"}, 3);
  // With an empty table, each token comes back as its own one-word piece under its own index.
  EXPECT_EQ(Text(decoder.Decode(tokens, {}, false)), "3,1: a 4,1: b");
  const LexmoraPhraseTable table = {{"a b", {{"X", 0.0f}}}};
  // With identity_only set, the table is ignored even though its "a b" entry would match.
  EXPECT_EQ(Text(decoder.Decode(tokens, table, true)), "3,1: a 4,1: b");
}

TEST(LexmoraDecoderTest, SentencesBeyondSixteenBitsPassThrough) {
  LexmoraDecoder decoder(Options({ModeSettings{}}));
  // 40000 tokens are more than a signed 16-bit index can hold.
  const std::vector<LexmoraToken> tokens = Tokens(std::vector<std::string>(40000, "w"));
  const std::vector<LexmoraPiece> pieces = decoder.Decode(tokens, {{"w", {{"W", 0.0f}}}}, false);
  ASSERT_EQ(pieces.size(), tokens.size());
  // The result is "w", not the table's "W": a sentence this long goes through as identity pieces.
  EXPECT_EQ(pieces[0].text, "w");
  EXPECT_EQ(pieces[0].length, 1);
  // 32767 is the largest signed 16-bit value; its piece still carries its full start index.
  EXPECT_EQ(pieces[32767].start, 32767);
}

TEST(LexmoraDecoderTest, TwoWordPhraseBeatsTwoIdentityPairs) {
  // Tokens without group annotations form one group, so a phrase may span
  // them: 0 for the phrase against -200 for two identity pairs.
  LexmoraDecoder decoder(Options({ModeSettings{}}));
  const LexmoraPhraseTable table = {{"a b", {{"X Y", 0.0f}}}};
  const std::vector<LexmoraPiece> pieces = decoder.Decode(Tokens({"a", "b"}), table, false);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].start, 0);
  EXPECT_EQ(pieces[0].length, 2);
  EXPECT_EQ(pieces[0].text, "X Y");
}

TEST(LexmoraDecoderTest, PiecesNameTheSourceWordsTheyTranslate) {
  // Without a distortion feature a jump costs nothing, so the search may
  // put "c" first; whichever order it picks, each piece must name the
  // words its text translates, and together they cover each word once.
  const LexmoraPhraseTable table = {{"a b", {{"X Y", 0.5f}}}, {"c", {{"Z", 0.5f}}}};
  const std::map<std::string, std::pair<int, int>> expected = {{"X Y", {0, 2}}, {"Z", {2, 1}}};
  // Both without any jump window and with a wide one, the pieces must name the words they
  // translate.
  for (int jump_width : {0, 3}) {
    SCOPED_TRACE(jump_width);
    ModeSettings text;
    text.pt_weight = -2.5f;
    text.jump_width = jump_width;
    LexmoraDecoder decoder(Options({text}));
    const std::vector<LexmoraPiece> pieces = decoder.Decode(Tokens({"a", "b", "c"}), table, false);
    ASSERT_EQ(pieces.size(), 2u) << Text(pieces);
    std::vector<int> covered(3, 0);
    for (const LexmoraPiece& piece : pieces) {
      ASSERT_EQ(expected.count(piece.text), 1u) << Text(pieces);
      EXPECT_EQ(piece.start, expected.at(piece.text).first) << Text(pieces);
      EXPECT_EQ(piece.length, expected.at(piece.text).second) << Text(pieces);
      // The k < 3 bound keeps a piece that claims too many words from indexing past covered.
      for (int k = piece.start; k < piece.start + piece.length && k < 3; ++k) ++covered[k];
    }
    EXPECT_EQ(covered, std::vector<int>(3, 1));
  }
}

TEST(LexmoraDecoderTest, IdentityPairsOnlyForWordsWithoutEntries) {
  // The Monotone settings fix the output order to the source order, so the whole result can be
  // compared as one string.
  LexmoraDecoder decoder(Options({Monotone()}));
  // "b" keeps its identity; "a" has its own (worse than -100) translation.
  const LexmoraPhraseTable table = {{"a", {{"A", -150.0f}}}, {"c", {{"C", 1.0f}}}};
  EXPECT_EQ(Text(decoder.Decode(Tokens({"a", "b", "c"}), table, false)),
            "0,1: A 1,1: b 2,1: C");
}

TEST(LexmoraDecoderTest, NoCompletePathPassesTheSentenceThrough) {
  LexmoraDecoder decoder(Options({ModeSettings{}}));
  // "a" is a key without targets, so it gets no identity pair; "c d" holds
  // a blank and can never match a chart word.
  const std::vector<std::pair<std::vector<std::string>, LexmoraPhraseTable>> cases = {
      {{"a", "b"}, {{"a", {}}, {"b", {{"B", 0.0f}}}}},
      {{"c d", "e"}, {{"e", {{"E", 0.0f}}}}},
  };
  for (const auto& [words, table] : cases) {
    platform::ScopedAndroidLogCapture capture;
    const std::vector<LexmoraToken> tokens = Tokens(words, 1);
    // Starting at index 1 shows that the passed-through pieces keep the tokens' own indices.
    EXPECT_EQ(Text(decoder.Decode(tokens, table, false)),
              "1,1: " + words[0] + " 2,1: " + words[1]);
    EXPECT_EQ(capture.CountContaining("No complete translation path"), 1);
  }
  // A path whose chart words are not the tokens (an empty token, a token
  // split at its blank) cannot name the tokens it covers.
  const std::vector<std::pair<std::vector<std::string>, LexmoraPhraseTable>> mismatched = {
      {{"", "e"}, {{"e", {{"E", 0.0f}}}}},
      {{"c d", "e"}, {{"c", {{"C", 0.0f}}}, {"d", {{"D", 0.0f}}}, {"e", {{"E", 0.0f}}}}},
      {{"c d", "e"}, {{"c d", {{"CD", 0.0f}}}, {"e", {{"E", 0.0f}}}}},
  };
  for (const auto& [words, table] : mismatched) {
    platform::ScopedAndroidLogCapture capture;
    const std::vector<LexmoraToken> tokens = Tokens(words, 1);
    EXPECT_EQ(Text(decoder.Decode(tokens, table, false)),
              "1,1: " + words[0] + " 2,1: " + words[1]);
    // Each of these inputs logs the pass-through message exactly once, so this is the path that
    // handles it.
    EXPECT_EQ(capture.CountContaining("; passing it through"), 1);
  }
}

TEST(LexmoraDecoderTest, LanguageModelChoosesBetweenTargets) {
  std::unique_ptr<morva_mt::fixtures::TestLm> model = morva_mt::fixtures::BuildLm(
      "<S>\t1.0\n</S>\t1.0\nx\t0.5\ny\t2.0\n<S> x\t0.4\n<S> y\t1.8\nx </S>\t0.3\ny </S>\t1.5\n");
  ASSERT_NE(model, nullptr);
  const LexmoraPhraseTable table = {{"a", {{"x", 0.0f}, {"y", 0.0f}}}};
  struct Case {
    float lm_score_weight;
    int order;
    const char* expected;
  };
  // Costs: lower is better, so a negative weight prefers "x".
  for (const Case& c : {Case{-1.0f, 2, "0,1: x"}, Case{1.0f, 2, "0,1: y"},
                        Case{-1.0f, 1, "0,1: x"}, Case{1.0f, 1, "0,1: y"}}) {
    SCOPED_TRACE(c.lm_score_weight * 10 + c.order);
    ModeSettings text;
    text.lm_weight = {c.lm_score_weight, 0.0f, 0.0f};
    text.lm_order = c.order;
    text.monotone_weight = -1.0f;
    LexmoraDecoderOptions options = Options({text});
    options.lm = model->lm.get();
    LexmoraDecoder decoder(options);
    // Six features: CDEFAULT, PHRASE, three language-model weights and distortion.
    ASSERT_EQ(decoder.num_features(), 6);
    EXPECT_EQ(Text(decoder.Decode(Tokens({"a"}), table, false)), c.expected);
  }
}

TEST(LexmoraDecoderTest, VerboseLinesShowInputAndResult) {
  // Verbose logging is turned on for the decoder's module only for this one Decode call and turned
  // off before the checks, so later tests stay quiet.
  base::SetVLOGLevel("lexmora_decoder", 1);
  LexmoraDecoder decoder(Options({Monotone()}));
  platform::ScopedAndroidLogCapture capture;
  const LexmoraPhraseTable table = {{"a b", {{"X Y", 0.5f}}}, {"c", {{"C", 1.0f}, {"D", 2.0f}}}};
  decoder.Decode(Tokens({"a", "b", "c"}), table, false);
  base::SetVLOGLevel("lexmora_decoder", 0);
  EXPECT_EQ(capture.CountContaining("Input: (0, a) (1, b) (2, c)"), 1) << capture.AllText();
  EXPECT_EQ(capture.CountContaining("Phrases: (a b, [0.5] X Y) (c, [1] C [2] D)"), 1);
  // The result line shows D chosen over C. The log also holds one search graph in dot form, which
  // the "digraph" count below checks.
  EXPECT_EQ(capture.CountContaining("RESULT: 0,2: X Y 2,1: D"), 1);
  EXPECT_EQ(capture.CountContaining("digraph"), 1);
}

}  // namespace
}  // namespace vesk
