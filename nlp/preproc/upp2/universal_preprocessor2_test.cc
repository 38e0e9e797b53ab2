#include "nlp/preproc/upp2/universal_preprocessor2.h"

#include <atomic>
#include <set>
#include <string>
#include <vector>

#include "absl/strings/str_cat.h"
#include "nlp/components/component_utilities.h"
#include "absl/strings/str_join.h"
#include "base/vlog_is_on.h"
#include "gtest/gtest.h"
#include "i18n/languages/language_enum.h"
#include "platform/android/testing/log_capture.h"

namespace nlp {
namespace universal_preprocessor {
namespace {

// Splits a final "," or "." off a token of more than one character.
class UniversalPreprocTestFinalPunct : public UniversalPreprocComponent {
 public:
  void Process(int, const UniversalPreprocTokenList&, UniversalPreprocTokenList::const_iterator t,
               std::vector<UniversalPreprocToken>* new_tokens) const override {
    const std::string& text = t->text;
    // An empty new_tokens leaves the token unsplit; the size check keeps a lone "," or "." from
    // being split into an empty word.
    if (text.size() < 2 || (text.back() != ',' && text.back() != '.')) return;
    new_tokens->emplace_back(text.substr(0, text.size() - 1));
    // The punctuation goes out as a fixed token, and fixed tokens pass through later steps
    // untouched, as the offset test shows.
    new_tokens->emplace_back(text.substr(text.size() - 1), true, 0, 1);
  }
};

// Lives outside the component because Process is const; -1 means the probe has not run yet.
std::atomic<int> last_language{-1};

// Records the language it is given; splits nothing.
class UniversalPreprocTestLanguageProbe : public UniversalPreprocComponent {
 public:
  void Process(int language, const UniversalPreprocTokenList&,
               UniversalPreprocTokenList::const_iterator,
               std::vector<UniversalPreprocToken>*) const override {
    last_language = language;
  }
};

// Breaks the contract: returns the token unchanged and not fixed.
class UniversalPreprocTestSingleUnfixed : public UniversalPreprocComponent {
 public:
  void Process(int, const UniversalPreprocTokenList&, UniversalPreprocTokenList::const_iterator t,
               std::vector<UniversalPreprocToken>* new_tokens) const override {
    // Exactly one unfixed token equal to the input is what the preprocessor treats as fatal in
    // ContractBreachesAreFatal.
    new_tokens->emplace_back(t->text);
  }
};

}  // namespace

// Registration is what lets the class names in kTestSpecs resolve to these components.
REGISTER_UNIVERSAL_PREPROC_COMPONENT(UniversalPreprocTestFinalPunct)
REGISTER_UNIVERSAL_PREPROC_COMPONENT(UniversalPreprocTestLanguageProbe)
REGISTER_UNIVERSAL_PREPROC_COMPONENT(UniversalPreprocTestSingleUnfixed)

namespace {

constexpr char kTestSpecs[] =
    "UniversalPreprocTestFinalPunct/fp,UniversalPreprocTestLanguageProbe/lang,"
    "UniversalPreprocTestSingleUnfixed/bad,";

const UniversalPreprocessor2& Preprocessor() {
  // Built on first use and never destroyed, so every test shares one preprocessor and its
  // components.
  static const UniversalPreprocessor2* const upp = new UniversalPreprocessor2(kTestSpecs);
  return *upp;
}

// Tokens are joined by single spaces; an empty vector gives an empty string, which the blank-input
// cases expect.
std::string Tokens(const std::vector<UniversalPreprocToken>& tokens) {
  std::vector<std::string> parts;
  for (const auto& t : tokens) parts.push_back(absl::StrCat(t.text, "@", t.begin, "-", t.end));
  return absl::StrJoin(parts, " ");
}

std::string ProcessText(const std::string& text, const std::string& todo = "fp",
                        int language = i18n::languages::ENGLISH) {
  std::vector<UniversalPreprocToken> out;
  Preprocessor().ProcessText(language, todo, text, &out);
  return Tokens(out);
}

// Offsets are bytes of the caller's text and token text keeps the caller's characters: five
// fullwidth letters of three bytes each span 0-15. A number with a final dot stays whole
// mid-sentence ("12." at 7-10) but is split at the end of the text; dotted abbreviations and URLs
// keep their dots, and only a trailing comma comes off.
TEST(UniversalPreprocessor2Test, TokenisesAndKeepsTheCallersCharacters) {
  struct Case {
    const char* text;
    const char* tokens;
  } cases[] = {
      {"ＡＢＣＤＥ", "ＡＢＣＤＥ@0-15"},
      {"Hello, world.", "Hello@0-5 ,@5-6 world@7-12 .@12-13"},
      {"see www.example.com, ok", "see@0-3 www.example.com@4-19 ,@19-20 ok@21-23"},
      {"x<br>y", "x@0-1 <br>@1-5 y@5-6"},
      {"I paid 12. Then", "I@0-1 paid@2-6 12.@7-10 Then@11-15"},
      {"I paid 12.", "I@0-1 paid@2-6 12@7-9 .@9-10"},
      {"U.S. word.", "U.S.@0-4 word@5-9 .@9-10"},
      {"2019年5月", "2019年@0-7 5月@7-11"},
      {"ｶﾞｷ", "ｶﾞｷ@0-9"},
      {"a\u2002b\u200Bc", "a@0-1 b@4-5 c@8-9"},
      {"   ", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ProcessText(c.text), c.tokens) << c.text;
}

TEST(UniversalPreprocessor2Test, OffsetsOfLaterTokensAreShiftedAndFixedTokensKept) {
  // "cd ef," holds a space, so the preprocessor splits it itself and shifts each piece by the
  // token's begin of 10; the empty token at 17 yields nothing, and the fixed token keeps its space
  // and final comma.
  std::vector<UniversalPreprocToken> in = {UniversalPreprocToken("ab,", false, 0, 3),
                                           UniversalPreprocToken("cd ef,", false, 10, 16),
                                           UniversalPreprocToken("", false, 17, 17),
                                           UniversalPreprocToken("x y,", true, 20, 24)};
  std::vector<UniversalPreprocToken> out;
  Preprocessor().Process(i18n::languages::ENGLISH, "fp", in, &out);
  EXPECT_EQ(Tokens(out), "ab@0-2 ,@2-3 cd@10-12 ef@13-15 ,@15-16 x y,@20-24");
}

TEST(UniversalPreprocessor2Test, GuessesTheLanguageForUnknown) {
  std::vector<UniversalPreprocToken> out;
  // Kana makes an unknown text Japanese; bopomofo makes it Chinese even though kana follows; Latin
  // text is passed on still unknown.
  Preprocessor().ProcessText(i18n::languages::UNKNOWN_LANGUAGE, "lang", "東京とかな,x", &out);
  EXPECT_EQ(last_language, i18n::languages::JAPANESE);
  Preprocessor().ProcessText(i18n::languages::UNKNOWN_LANGUAGE, "lang", "ㄅ,かな", &out);
  EXPECT_EQ(last_language, i18n::languages::CHINESE);
  Preprocessor().ProcessText(i18n::languages::UNKNOWN_LANGUAGE, "lang", "abc,def", &out);
  EXPECT_EQ(last_language, i18n::languages::UNKNOWN_LANGUAGE);
}

TEST(UniversalPreprocessor2Test, IllFormedInputMapsBackInsideTheText) {
  // The explicit length keeps exactly these 11 bytes in the string.
  const std::string text("ab\xff\xfe c\xe3\x81 d,\xf0", 11);
  std::vector<UniversalPreprocToken> out;
  Preprocessor().ProcessText(i18n::languages::ENGLISH, "fp", text, &out);
  ASSERT_FALSE(out.empty());
  // Whatever happens to ill-formed bytes, each token must name a slice of the caller's text that
  // reproduces its text exactly.
  for (const auto& t : out) {
    ASSERT_LE(0, t.begin);
    ASSERT_LE(t.begin, t.end);
    ASSERT_LE(t.end, static_cast<int32_t>(text.size()));
    EXPECT_EQ(t.text, text.substr(t.begin, t.end - t.begin));
  }
}

TEST(UniversalPreprocessor2Test, TodoHandling) {
  const UniversalPreprocessor2& upp = Preprocessor();
  // Empty entries and unknown names are dropped, while order and the trailing colon are kept.
  EXPECT_EQ(upp.AvailableTodo("fp::nothing:lang:"), "fp:lang:");
  // Pre-filled so the test can see that out is cleared when there is no input.
  std::vector<UniversalPreprocToken> out = {UniversalPreprocToken("stale")};
  upp.Process(i18n::languages::ENGLISH, "no_such_component", {}, &out);
  EXPECT_TRUE(out.empty());
  // Only the final comma is split off; the comma inside "a,b" is not final and stays.
  EXPECT_EQ(ProcessText("a,b,", "fp:"), "a,b@0-3 ,@3-4");
}

TEST(UniversalPreprocessor2DeathTest, ContractBreachesAreFatal) {
  std::vector<UniversalPreprocToken> out;
  EXPECT_DEATH(Preprocessor().ProcessText(i18n::languages::ENGLISH, "fp:nope", "x", &out),
               "Unable to get component for spec: 'nope'");
  // The message names both the component and the text it failed to split.
  EXPECT_DEATH(Preprocessor().ProcessText(i18n::languages::ENGLISH, "bad", "a,b", &out),
               "new_tokens\\[0\\].is_fixed.*bad tokenized a,b into a single token");
}

TEST(UniversalPreprocessor2Test, NormalizeIsSafeForEveryLanguage) {
  const UniversalPreprocessor2& upp = Preprocessor();
  for (int language : {static_cast<int>(i18n::languages::BURMESE),
                       static_cast<int>(i18n::languages::HAWAIIAN)}) {
    platform::ScopedAndroidLogCapture log;
    std::string text = "Aloha e\xCC\x81 \xff";
    upp.Normalize(language, &text, nullptr, false);
    // Both languages give the same output, so this normalisation does not vary between them.
    EXPECT_EQ(text, "Aloha \xC3\xA9  ");
  }
  std::string text = "\u0D2A\u0D28\u0D4D\u200D &amp;";
  OffsetMap offsets;
  upp.Normalize(i18n::languages::MALAYALAM, &text, &offsets, false);
  EXPECT_EQ(text, "\u0D2A\u0D7B &amp;");
  icu::Edits::Iterator it = offsets.edits().getFineIterator();
  UErrorCode status = U_ZERO_ERROR;
  // The offset map records the edits, so byte 6 of the output maps back to byte 12 of the source.
  EXPECT_EQ(it.sourceIndexFromDestinationIndex(6, status), 12);

  std::string forced = "\u0D28\u0D4D\u200D";
  // With the last argument true, the same rewrite as for Malayalam is applied although the
  // language is English.
  upp.Normalize(i18n::languages::ENGLISH, &forced, nullptr, true);
  EXPECT_EQ(forced, "\u0D7B");
}

TEST(UniversalPreprocessor2Test, VerboseLinesShareOneModuleAndEscapeText) {
  platform::ScopedAndroidLogCapture log;
  // UPP2_VLOG lines from every file use this one module; the level is reset afterwards so that
  // later tests run without verbose output.
  base::SetVLOGLevel("universal_preprocessor2", 1);
  ProcessText("中国123 x<br>y é, 12.5");
  base::SetVLOGLevel("universal_preprocessor2", 0);
  for (const char* line : {"Normalized text: ", "Has different script", "Found tag: '",
                           "Script separated tokens: ", "Fix number token 12.5"}) {
    // The input is chosen so that each of these kinds of line appears at least once.
    EXPECT_GE(log.CountContaining(line), 1) << line;
  }
  // The caller's text is quoted through base::EscapeForLog: well-formed
  // characters stay readable.
  EXPECT_GE(log.CountContaining("Normalized text: 中国123"), 1);
}

TEST(UniversalPreprocessor2Test, SingletonUsesTheBuiltInSpecs) {
  EXPECT_EQ(UniversalPreprocessor2::GetDefaultTodo(),
            "left:finalpunct:emoticons:right:punctseq:symboldquot:symbolbrack:units:num:"
            "symbolsep:symbolmisc:symbolcons:contractions:dates:segment:");
  std::set<std::string> specs;
  SplitComponentSpecs(UniversalPreprocessor2::BuiltInComponentSpecs(), &specs);
  EXPECT_EQ(specs.size(), 22u);
  UniversalPreprocessor2* upp = UniversalPreprocessor2::GetSingleton();
  ASSERT_NE(upp, nullptr);
  // Repeated calls return the same instance.
  EXPECT_EQ(upp, UniversalPreprocessor2::GetSingleton());
  std::vector<UniversalPreprocToken> out;
  upp->ProcessText(i18n::languages::ENGLISH, upp->AvailableTodo(upp->GetDefaultTodo()),
                   "Mr. Smith paid $3.50", &out);
  EXPECT_FALSE(out.empty());
}

}  // namespace
}  // namespace universal_preprocessor
}  // namespace nlp
