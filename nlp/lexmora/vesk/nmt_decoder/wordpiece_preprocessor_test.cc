/*
 * Tests the preprocessor against small models built by the fixture writer. It covers the symbol
 * checks on load in both the reporting and the fatal form, encoding with unknown characters and
 * exceptions, the merging of unknown runs, and the token-joining functions. Each model starts from
 * MarkedModel, which holds the two marks, and each test adds its own symbols, units and merges.
 */
#include "nlp/lexmora/vesk/nmt_decoder/wordpiece_preprocessor.h"

#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/lexmora/vesk/nmt_decoder/testing/wordpiece_model_writer.h"
#include "platform/android/testing/log_capture.h"

namespace {

using ::morva_nmt::fixtures::AddMerge;
using ::morva_nmt::fixtures::AddSymbol;
using ::morva_nmt::fixtures::MarkedModel;
using ::morva_nmt::fixtures::SerializeWordPieceModel;
using ::morva_nmt::fixtures::WordPieceModelParts;
using ::testing::HasSubstr;
using Pieces = std::vector<std::string>;

const std::string kBow(kBowChar);
const std::string kUnk(kUnkChar);
const std::string kSnow = "\xE2\x98\x83";  // U+2603, unknown to every model here

// Knows a, b and the marks; "▁a" is a merge.
WordPieceModelParts AbModel() {
  WordPieceModelParts parts = MarkedModel({"a", "b"});
  AddMerge(&parts, kBow, "a", 10);
  return parts;
}

// Loads through the reporting path. A failure fails the test with the reason but still returns the
// preprocessor, so later checks run and report too.
std::unique_ptr<WordpiecePreprocessor> Load(const WordPieceModelParts& parts) {
  auto preprocessor = std::make_unique<WordpiecePreprocessor>();
  std::string error;
  EXPECT_TRUE(preprocessor->LoadFromPbStr(SerializeWordPieceModel(parts), &error)) << error;
  return preprocessor;
}

// Encodes every word into one shared list and fails the test on any word that does not encode.
Pieces EncodeWords(const WordpiecePreprocessor& preprocessor, const Pieces& words) {
  Pieces parts;
  for (const std::string& word : words) EXPECT_TRUE(preprocessor.EncodeWord(word, &parts)) << word;
  return parts;
}

TEST(WordpiecePreprocessorTest, SymbolCheck) {
  struct Case {
    const char* name;
    WordPieceModelParts parts;
    const char* reason;  // null: passes
  };
  // '▁the' has the mark inside a four-character symbol, so it adds t, h and e to the characters
  // but nothing to the mark count.
  WordPieceModelParts bow_inside = MarkedModel({"a", kBow + "the"});
  WordPieceModelParts two_unk = MarkedModel({"a"});
  // A second one-character unknown-mark symbol brings the count to 2.
  AddSymbol(&two_unk, kUnk, 7);
  WordPieceModelParts no_bow = MarkedModel({"a"});
  // Removing the first symbol and unit removes the begin-of-word mark, as the expected count of 0
  // shows.
  no_bow.symbols.erase(no_bow.symbols.begin());
  no_bow.units.erase(no_bow.units.begin());
  // A two-character symbol ending in the unknown mark.
  WordPieceModelParts unk_inside = MarkedModel({"a" + kUnk});
  WordPieceModelParts no_parse = MarkedModel({"a"});
  // Without the unit separator the model's own parse check fails, so LoadFromPbStr returns before
  // any symbol check.
  no_parse.unit_separator.reset();
  const std::vector<Case> cases = {
      {"marks once; the mark inside longer symbols does not count", bow_inside, nullptr},
      {"two unknown marks", two_unk, "Model contains 2 UNKCHAR, expected 1."},
      {"no begin-of-word mark", no_bow, "Model contains 0 BOWCHAR; expected 1."},
      {"no symbols", WordPieceModelParts(), "Empty model."},
      {"unknown mark inside a symbol", unk_inside,
       "Symbols may not contain UNKCHAR: w=a\xE2\x96\x85"},  // kUnkChar, quoted as is
      {"bytes that do not parse", no_parse, "do not parse"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WordpiecePreprocessor preprocessor;
    std::string error;
    // Each reason must be logged exactly once, which the capture counts.
    platform::ScopedAndroidLogCapture log;
    const bool loaded = preprocessor.LoadFromPbStr(SerializeWordPieceModel(c.parts), &error);
    // A passing model logs its sizes once: four symbols (both marks, a and ▁the) and five
    // characters, with the unknown mark excluded.
    if (c.reason == nullptr) {
      EXPECT_TRUE(loaded) << error;
      EXPECT_EQ(log.CountContaining("Symbols=4 chars=5"), 1);  // chars: the mark, a, t, h, e
    } else {
      EXPECT_FALSE(loaded);
      EXPECT_THAT(error, HasSubstr(c.reason));
      EXPECT_EQ(log.CountContaining(c.reason), 1);
    }
  }
  // The compiled-in form reports the counts but ends the process on a
  // symbol that hides the unknown mark.
  WordpiecePreprocessor preprocessor;
  // two_unk passes the per-symbol test, since each mark symbol is one character long, and fails
  // only on the count, so it returns false instead of dying.
  EXPECT_FALSE(preprocessor.LoadFromPbStr(SerializeWordPieceModel(two_unk)));
  EXPECT_DEATH(preprocessor.LoadFromPbStr(SerializeWordPieceModel(unk_inside)),
               "Symbols may not contain UNKCHAR");
}

TEST(WordpiecePreprocessorTest, EncodesWordsWithMarks) {
  WordPieceModelParts parts = AbModel();
  // Two exceptions: a plain word, and a marked word holding the unknown mark followed by b.
  parts.exceptions = {"<x>", kBow + kUnk + "b"};
  auto preprocessor = Load(parts);
  struct Case {
    Pieces words;
    Pieces expected;
  };
  // 'ba' has no merge for ▁b, so the mark comes out alone; 'a' merges with it into ▁a. The empty
  // word marks to the mark alone. é is neither a nor b, so 'éb' marks to ▁, the unknown mark, then
  // b. That matches the second exception and comes out as one piece with the mark still in it.
  const std::vector<Case> cases = {
      {{"ab"}, {kBow + "a", "b"}},
      {{"ba", "a"}, {kBow, "b", "a", kBow + "a"}},
      {{""}, {kBow}},
      // Unknown characters come back as pieces of their own, in order.
      {{"a" + kSnow + "b"}, {kBow + "a", kSnow, "b"}},
      {{kSnow + "\xC3\xA9"}, {kBow, kSnow, "\xC3\xA9"}},
      // The unknown mark itself is an unknown character of the text.
      {{kUnk}, {kBow, kUnk}},
      // Exceptions come out unchanged, without the mark: the word itself,
      // or the marked word when that is the exception.
      {{"<x>"}, {"<x>"}},
      {{"\xC3\xA9" "b"}, {kBow + kUnk + "b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words[0]);
    EXPECT_EQ(EncodeWords(*preprocessor, c.words), c.expected);
  }
  // The list is appended to, not replaced.
  Pieces parts_so_far = {"x"};
  // 'b' has no merge with the mark, so ▁ and then b follow the existing x.
  EXPECT_TRUE(preprocessor->EncodeWord("b", &parts_so_far));
  EXPECT_EQ(parts_so_far, (Pieces{"x", kBow, "b"}));
}

TEST(WordpiecePreprocessorTest, WordsTheModelCannotEncodeFail) {
  // 'c' is a known character (it occurs in a symbol) without a unit.
  WordPieceModelParts parts = AbModel();
  // 'c' enters the characters through a symbol but has no unit, so the marked word ▁ac passes the
  // character test and then cannot be split by the model.
  AddSymbol(&parts, "c" + kBow, 20, /*as_unit=*/false);
  // A merge that yields the unknown mark leaves a mark with nothing to
  // put back.
  AddMerge(&parts, "b", "b", 1);
  auto preprocessor = Load(parts);
  platform::ScopedAndroidLogCapture log;
  Pieces out = {"x"};
  // This failure comes before anything is appended, so out keeps only x.
  EXPECT_FALSE(preprocessor->EncodeWord("ac", &out));
  EXPECT_EQ(out, Pieces{"x"});
  EXPECT_EQ(log.CountContaining("EncodeSingle failed w=ac w1=" + kBow + "ac"), 1);
  // In ▁abb, ▁a merges and bb merges into the unknown mark. But abb has no replaced characters, so
  // ▁a is already in out when the substitution fails.
  EXPECT_FALSE(preprocessor->EncodeWord("abb", &out));
  EXPECT_EQ(out, (Pieces{"x", kBow + "a"}));
  EXPECT_EQ(log.CountContaining("UNKCHAR substitution failed w=abb"), 1);
}

TEST(WordpiecePreprocessorTest, MergesRunsOfUnknownPieces) {
  auto preprocessor = Load(AbModel());
  // The begin-of-word mark counts as a known character.
  EXPECT_FALSE(preprocessor->HasUnknownChar(kBow + "ab"));
  EXPECT_TRUE(preprocessor->HasUnknownChar("a" + kSnow));
  EXPECT_TRUE(preprocessor->HasUnknownChar(kUnk));
  struct Case {
    Pieces before;
    Pieces after;  // empty: unchanged
  };
  // In {☃, ▁} the run has one piece and the trailing marker does not extend it. {a, ☃, b} has a
  // single unknown piece between known ones. In the fifth case the first ☃ stands alone before b,
  // while the second run takes in the lone marker between two ☃ pieces.
  const std::vector<Case> cases = {
      {{kBow, kSnow, kSnow}, {kBow, kSnow + kSnow}},
      {{kBow, kSnow, kBow, kSnow, kBow, "a"}, {kBow, kSnow + kSnow, kBow, "a"}},
      {{"a", kSnow, "b"}, {}},
      {{kSnow, kBow}, {}},
      {{kBow + "a", kSnow, "b", kSnow, kBow, kSnow}, {kBow + "a", kSnow, "b", kSnow + kSnow}},
      {{"a" + kSnow, kSnow}, {"a" + kSnow + kSnow}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.before));
    Pieces pieces = c.before;
    // The result must be true exactly when the list changed, and unchanged cases must leave the
    // list as given.
    EXPECT_EQ(preprocessor->MergeUnknownPieces(&pieces), !c.after.empty());
    EXPECT_EQ(pieces, c.after.empty() ? c.before : c.after);
  }
  // Encoding and merging together: the unknown characters of one word.
  Pieces pieces = EncodeWords(*preprocessor, {kSnow + kSnow});
  EXPECT_EQ(pieces, (Pieces{kBow, kSnow, kSnow}));
}

TEST(WordpieceDecodingTest, PiecesBackToTokensAndText) {
  struct Case {
    std::string pieces;
    std::string text;
  };
  // The first piece 'llo' has no mark yet still opens a token. A lone ▁ opens an empty token,
  // giving two blanks between a and b. An empty piece from a doubled blank extends a with nothing.
  const std::vector<Case> cases = {
      {kBow + "he llo " + kBow + "world", "hello world"},
      {"llo " + kBow + "x", "llo x"},
      {kBow + "a " + kBow + " " + kBow + "b", "a  b"},
      {kBow + "a  " + kBow + "b", "a b"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(WordpieceStringToText(c.pieces), c.text) << c.pieces;

  // Stale contents must be replaced, not appended to.
  Pieces tokens = {"stale"};
  std::vector<int32_t> starts = {9};
  // Token starts are piece indexes: ▁a at 0 and ▁c at 2, while b extends the first token.
  WordpiecesToTokens({kBow + "a", "b", kBow + "c"}, &tokens, &starts);
  EXPECT_EQ(tokens, (Pieces{"ab", "c"}));
  EXPECT_EQ(starts, (std::vector<int32_t>{0, 2}));
  WordpiecesToTokens({}, &tokens, &starts);
  EXPECT_TRUE(tokens.empty());
  EXPECT_TRUE(starts.empty());
  // The lone ▁ opens an empty token that y extends, so the result is three words.
  EXPECT_EQ(JoinWordpieces({"x", kBow, "y", kBow + "z"}), "x y z");
}

TEST(WordpieceDecodingTest, CodepointToUTF8) {
  EXPECT_EQ(CodepointToUTF8(0x2603), kSnow);
  EXPECT_EQ(CodepointToUTF8('a'), "a");
  // A code point above U+FFFF takes four bytes.
  EXPECT_EQ(CodepointToUTF8(0x1F600), "\xF0\x9F\x98\x80");
  // A lone surrogate is not a valid code point and comes back as a blank.
  EXPECT_EQ(CodepointToUTF8(0xD800), " ");
}

}  // namespace
