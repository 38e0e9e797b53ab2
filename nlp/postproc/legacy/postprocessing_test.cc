// Golden cases of the base, Latin and CJK post-processors.
#include <string>

#include "gtest/gtest.h"
#include "i18n/languages/language_enum.h"
#include "nlp/postproc/legacy/cjk_postprocessing.h"
#include "nlp/postproc/legacy/latin_postprocessing.h"
#include "nlp/postproc/legacy/postprocessing.h"

namespace nlp {
namespace legacy_postproc {
namespace {

using namespace i18n::languages;  // NOLINT

std::string Post(BasePostProcessor* p, const std::string& translation,
                const std::string& source = "Source", bool skip_capitalization = false) {
  PreprocText text;
  text.FromString(translation);
  EXPECT_TRUE(p->PostProcess(p->language(), source, skip_capitalization, false, &text));
  return text.ToString();
}

struct Case {
  int language;
  const char* translation;
  const char* expected;
};

TEST(BasePostProcessorTest, SpacingRules) {
  const Case cases[] = {
      {FRENCH, "He said \" hello \"", "He said \"hello\""},
      // The quote counter runs over the units of one text.
      {FRENCH, "a \" b\tc \" d", "a \"b\nc\" d"},
      {FRENCH, "a \" b \"\t\" c", "a \"b\"\n\"c"},
      // Possessive after a plural (English, odd number of lone apostrophes).
      {ENGLISH, "the boys ' toys", "the boys' toys"},
      {ENGLISH, "the boys ' toys ' x", "the boys 'toys' x"},
      {FRENCH, "the boys ' toys", "the boys 'toys"},
      // Afrikaans 'n.
      {AFRIKAANS, "dit is ' n boek", "dit is 'n boek"},
      {FRENCH, "3 / 4", "3/4"},
      {FRENCH, "3 / x", "3 / x"},
      {FRENCH, "a ( b ) , c : d ; e % .", "a (b), c: d; e%."},
      {SPANISH, "¿ que ? ¡ si !", "¿que? ¡si!"},
      {FRENCH, "l' homme", "l'homme"},
      {ENGLISH, "John 's car", "John's car"},
      {ENGLISH, "the ' 90s", "the '90s"},
      {FRENCH, "a - b", "a-b"},
      {FRENCH, "a -- b", "a - b"},
      {FRENCH, "« a »", "«a»"},
      {FRENCH, "\u201C a \u201D", "\u201Ca\u201D"},
      // A one-character form of a longer surface is spaced by default.
      {FRENCH, ". x", ". x"},
  };
  for (const Case& c : cases) {
    BasePostProcessor p(c.language);
    EXPECT_EQ(Post(&p, c.translation), c.expected) << c.translation;
  }
}

TEST(BasePostProcessorTest, FirstTokenOfEveryUnitHasNoBlank) {
  BasePostProcessor p(FRENCH);
  PreprocText text;
  text.FromString(") a\t, b");
  p.PostProcess(FRENCH, "", false, false, &text);
  EXPECT_FALSE(text.GetUnit(0).GetToken(0).space_before());
  EXPECT_FALSE(text.GetUnit(1).GetToken(0).space_before());
}

TEST(BasePostProcessorDeathTest, UnknownLanguageIsFatal) {
  EXPECT_DEATH(BasePostProcessor p(UNKNOWN_LANGUAGE),
               "lang != i18n::languages::UNKNOWN_LANGUAGE");
}

TEST(LatinPostProcessorTest, TrueCasing) {
  LatinPostProcessor en(ENGLISH);
  EXPECT_EQ(Post(&en, "hello world . how are you ?", "Bonjour"), "Hello world. How are you?");
  EXPECT_EQ(Post(&en, "hello world ! yes", "Bonjour"), "Hello world! Yes");
  EXPECT_EQ(Post(&en, "hello world . how", "bonjour"), "hello world. how");
  EXPECT_EQ(Post(&en, "hello world . how", "Bonjour", /*skip_capitalization=*/true),
            "hello world. how");
  EXPECT_EQ(Post(&en, "hello", ""), "Hello");
  // A single punctuation character is skipped.
  EXPECT_EQ(Post(&en, "\" hello \"", "X"), "\"Hello\"");
  // "#--#" starts a new sentence and is written as "--" (then "-").
  EXPECT_EQ(Post(&en, "a #--# b", "X"), "A - B");
  // Each unit starts capitalised.
  EXPECT_EQ(Post(&en, "a b\tc d", "X"), "A b\nC d");
  // Turkish rules title-case i as dotted capital I.
  LatinPostProcessor tr(TURKISH);
  EXPECT_EQ(Post(&tr, "istanbul", "X"), "\u0130stanbul");
  // Digits and uncased scripts come through.
  EXPECT_EQ(Post(&en, "3 apples", "X"), "3 apples");
}

TEST(LatinPostProcessorTest, TitleCaseKeepsTheWordOnFailure) {
  EXPECT_EQ(TitleCaseFirst("en", "abc"), "Abc");
  EXPECT_EQ(TitleCaseFirst("en", "aBC"), "ABC");  // the rest is not lower-cased
  EXPECT_EQ(TitleCaseFirst("nl", "ijs"), "IJs");
  // Ill-formed UTF-8 never turns into an empty word.
  EXPECT_FALSE(TitleCaseFirst("en", "\xFF\xFE").empty());
}

TEST(LatinPostProcessorTest, RomanianCommaBelowLetters) {
  LatinPostProcessor ro(ROMANIAN);
  PreprocText text;
  text.FromString("\u015Fi \u0162ara \u015E\u0163");
  ro.PostProcess(ROMANIAN, "x", false, false, &text);
  EXPECT_EQ(text.ToString(), "\u0219i \u021Aara \u0218\u021B");
  EXPECT_EQ(text.GetUnit(0).GetToken(0).surface(), "\u0219i");
  LatinPostProcessor fr(FRENCH);
  EXPECT_EQ(Post(&fr, "\u015Fi", "x"), "\u015Fi");
}

TEST(LatinPostProcessorTest, EnglishContractions) {
  LatinPostProcessor en(ENGLISH);
  const Case cases[] = {
      {ENGLISH, "i do n't", "i don't"},       {ENGLISH, "i ca n't", "i can't"},
      {ENGLISH, "i wo n't", "i won't"},       {ENGLISH, "i Do N'T", "i DoN'T"},
      {ENGLISH, "we should n't", "we shouldn't"}, {ENGLISH, "they n't", "they n't"},
  };
  for (const Case& c : cases) EXPECT_EQ(Post(&en, c.translation, "x"), c.expected);
  LatinPostProcessor de(GERMAN);
  EXPECT_EQ(Post(&de, "i do n't", "x"), "i do n't");
}

TEST(CJKPostProcessorTest, ScriptChanges) {
  CJKPostProcessor zh(CHINESE, /*no_space_at_script_change=*/true);
  EXPECT_EQ(Post(&zh, "\u4F60 \u597D"), "\u4F60\u597D");
  EXPECT_EQ(Post(&zh, "\u4F60 \u597D hello world \u4F60"), "\u4F60\u597Dhello world\u4F60");
  CJKPostProcessor th(THAI, /*no_space_at_script_change=*/false);
  EXPECT_EQ(Post(&th, "\u0E01 \u0E02 hello world \u0E01 \u0E02"),
            "\u0E01\u0E02 hello world \u0E01\u0E02");
  EXPECT_EQ(Post(&th, "hello \" a b \" c"), "hello \"a b\" c");
  // Full-width forms that the normalizer turns to ASCII count as spaced.
  EXPECT_EQ(Post(&th, "\uFF21 \uFF22"), "\uFF21 \uFF22");
}

}  // namespace
}  // namespace legacy_postproc
}  // namespace nlp
