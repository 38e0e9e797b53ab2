#include <string>
#include <vector>

#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "gtest/gtest.h"
#include "i18n/languages/language_enum.h"
#include "nlp/components/component_spec.h"
#include "nlp/preproc/upp2/universal_preproc_component.h"
#include "nlp/preproc/upp2/universal_preprocessor2.h"

namespace nlp {
namespace universal_preprocessor {
namespace {

// The component's answer for `text` alone: pieces joined by "|", fixed
// ones marked with "*"; "" when it returns nothing.
std::string RunComponent(UniversalPreprocComponent* component, const std::string& text) {
  // The current token is the list's only element, and the language passed is 0.
  UniversalPreprocTokenList list = {UniversalPreprocToken(text)};
  std::vector<UniversalPreprocToken> pieces;
  component->Process(0, list, list.begin(), &pieces);
  std::vector<std::string> parts;
  // Fixed pieces get a trailing '*', so "do*|n't*" means two fixed pieces.
  for (const auto& piece : pieces) parts.push_back(piece.text + (piece.is_fixed ? "*" : ""));
  return absl::StrJoin(parts, "|");
}

struct Case {
  const char* short_name;
  std::string text;
  std::string expected;
};

class ComponentTableTest : public ::testing::Test {
 protected:
  static UniversalPreprocComponentFactory* Factory() {
    // The factory is built on first use and never freed, so every test shares the same component
    // instances.
    static UniversalPreprocComponentFactory* const factory = [] {
      auto* f = new UniversalPreprocComponentFactory;
      for (absl::string_view spec : absl::StrSplit(UniversalPreprocessor2::BuiltInComponentSpecs(),
                                                   ',', absl::SkipEmpty())) {
        // Specs beginning UniversalPreprocSegment/ are not created here, so their short names
        // cannot appear in a Case.
        if (absl::StartsWith(spec, "UniversalPreprocSegment/")) continue;
        f->CreateComponent(std::string(spec));
      }
      return f;
    }();
    return factory;
  }
  void Check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      EXPECT_EQ(RunComponent(Factory()->GetComponentByShortName(c.short_name), c.text), c.expected)
          << c.short_name << " on " << c.text;
    }
  }
};

// Among these cases, 'left' turns a run of 50 '(' into one fixed piece but peels a single '(' off
// a run of 49. 'finalpunct' returns nothing for "word!!!" while 'punctseq' splits it.
TEST_F(ComponentTableTest, Punctuation) {
  Check({
      {"left", "(word", "(|word"},
      {"left", "'99,", "'99*|,"},
      {"left", "\xC2\xBFqu\xC3\xA9", "\xC2\xBF|qu\xC3\xA9"},
      {"left", "word", ""},
      {"left", "(", ""},
      {"left", std::string(50, '(') + "x", std::string(50, '(') + "*|x"},
      {"left", std::string(49, '(') + "x", "(|" + std::string(48, '(') + "x"},
      {"finalpunct", "word!!", "word|!!*"},
      {"finalpunct", "word!!!", ""},
      {"finalpunct", "etc.,", "etc.|,*"},
      {"finalpunct", "word.", "word|.*"},
      {"emoticons", "word:-)", "word|:-)*"},
      {"emoticons", "word:)", "word|:)*"},
      {"emoticons", ";-D", ";-D*"},
      {"emoticons", "word", ""},
      {"right", "word))", "word)|)"},
      {"right", "word" + std::string(48, '"'), "word|" + std::string(48, '"') + "*"},
      {"right", "word" + std::string(47, '"'), "word" + std::string(46, '"') + "|\""},
      {"right", ")", ""},
      {"punctseq", "word!!!", "word|!!!"},
      {"punctseq", "!!!", ""},
      {"punctseq", "http://a...b", ""},
      {"punctseq", "a..b", ""},
  });
}

// 'symbolcons' keeps a comma between digits and U+00B7 between two l's, but splits both between
// other letters.
TEST_F(ComponentTableTest, SymbolSeparator) {
  Check({
      {"symbolbrack", "(word)", "(|word|)"},
      {"symbolbrack", "((", ""},
      {"symbolsep", "a|b", "a|||b"},
      {"symbolmisc", "a/b", "a|/|b"},
      {"symbolmisc", "30\xE2\x84\x83", "30|\xE2\x84\x83"},
      {"symbolmisc", "a**b", "a|**|b"},
      {"symbolmisc", "\xC3\xA9t\xC3\xA9", ""},
      {"symbolcons", "1,000", ""},
      {"symbolcons", "a,b", "a|,|b"},
      {"symbolcons", "l\xC2\xB7l", ""},
      {"symbolcons",
       "a\xC2\xB7"
       "b",
       "a|\xC2\xB7|b"},
      {"symboldquot", "\xD7\xA6\"\xD7\x9C", ""},
      {"symboldquot", "\"word\"", "\"|word|\""},
  });
}

// 'units' splits 10:30pm but returns nothing for 103pm. 'dates' returns nothing for a bare year
// with no date character after it.
TEST_F(ComponentTableTest, UnitsNumbersDates) {
  Check({
      {"units", "10:30pm", "10:30*|pm*"},
      {"units", "7a.m.", "7*|a.m.*"},
      {"units", "10:30:15P.M.", "10:30:15*|P.M.*"},
      {"units", "103pm", ""},
      {"units", "10pmish", "10*|pmish*"},
      {"num",
       "\xE0\xB8\x81\xE0\xB8\xB2"
       "123",
       "\xE0\xB8\x81\xE0\xB8\xB2|123"},
      {"num",
       "\xD8\xB9\xD8\xAF"
       "12",
       "\xD8\xB9\xD8\xAF|12"},
      {"num", "abc12", ""},
      {"num", "\xE0\xA4\x95-1,000.5\xE0\xA4\x96", "\xE0\xA4\x95|-1,000.5|\xE0\xA4\x96"},
      {"dates", "2019\xE5\xB9\xB4\xE4\xB8\x89\xE6\x9C\x88",
       "2019|\xE5\xB9\xB4\xE4\xB8\x89\xE6\x9C\x88"},
      {"dates", "2019\xE5\xB9\xB4", "2019|\xE5\xB9\xB4"},
      {"dates",
       "\xE4\xB8\x89"
       "5\xE6\x9C\x88",
       "\xE4\xB8\x89|5|\xE6\x9C\x88"},
      {"dates",
       "3\xE3\x80\x9C"
       "5\xE6\x97\xA5",
       "3\xE3\x80\x9C"
       "5|\xE6\x97\xA5"},
      {"dates", "3-5\xE6\x97\xA5", "3-5|\xE6\x97\xA5"},
      {"dates", "2019", ""},
  });
}

// Contraction lookup is case-sensitive, so "Don't" gets nothing. The light variant leaves "don't"
// alone but still cuts the d'/l' and 's clitics.
TEST_F(ComponentTableTest, ContractionsAmpersandTagsHyphens) {
  Check({
      {"contractions", "don't", "do*|n't*"},
      {"contractions", "cannot", "can*|not*"},
      {"contractions", "Don't", ""},
      {"contractions", "d'X's", "d'*|X|'s*"},
      {"contractions_light", "don't", ""},
      {"contractions_light", "l'homme", "l'*|homme"},
      {"contractions_light", "John's", "John|'s*"},
      {"ampersand", "AT&T", "AT&T*"},
      {"ampersand", "A&BCD", ""},
      {"tags", "a<b>c", "a|<b>*|c"},
      {"tags", "<br>", "<br>*"},
      {"tags", "><b>", ">|<b>*"},
      {"tags", "a<b>c</b>", "a<b>c|</b>*"},
      {"identity", "a-b", ""},
      {"upp1_hyphen_splitter", "well-known", "well|-|known"},
      {"upp1_hyphen_splitter", "10-20", ""},
      {"upp1_hyphen_splitter", "-ab", ""},
      {"upp1_hyphen_splitter", "ab-", ""},
      {"upp1_hyphen_splitter", "a--b", "a|--|b"},
      {"upp1_hyphen_splitter", "---", ""},
  });
}

// Each expected message is text streamed by the failing CHECK. The last one comes from the
// contractions component's bool parse.
TEST(ComponentsDeathTest, SymbolSeparatorWithoutSetIsFatal) {
  UniversalPreprocComponentFactory factory;
  EXPECT_DEATH(factory.CreateComponent("UniversalPreprocSymbolSeparator/s"),
               "unknown character set:");
  EXPECT_DEATH(factory.CreateComponent("UniversalPreprocSymbolSeparator/s:x=1"),
               "unknown argument:x");
  EXPECT_DEATH(
      factory.CreateComponent("UniversalPreprocContractions/c:skip_contraction_list=maybe"),
      "Could not parse bool 'maybe'");
}

// The whole default todo: every built-in spec gets its component and the
// passes of a piece run again until nothing splits it.
TEST(ComponentsPipelineTest, DefaultTodoSplitsRepeatedly) {
  const UniversalPreprocessor2* upp = UniversalPreprocessor2::GetSingleton();
  // Every built-in spec other than the segment ones must have given the singleton a component
  // under its short name.
  for (absl::string_view spec :
       absl::StrSplit(UniversalPreprocessor2::BuiltInComponentSpecs(), ',', absl::SkipEmpty())) {
    if (absl::StartsWith(spec, "UniversalPreprocSegment/")) continue;
    EXPECT_TRUE(upp->HasComponent(ComponentSpec::ShortNameOf(spec))) << spec;
  }
  struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {"(He said \"don't!\")", "( He said \" do n't ! \" )"},
      {"It's 10:30pm, ok?", "It 's 10:30 pm , ok ?"},
      {"word)))", "word ) ) )"},
  };
  for (const auto& c : cases) {
    std::vector<UniversalPreprocToken> out;
    upp->ProcessText(i18n::languages::ENGLISH,
                     upp->AvailableTodo(UniversalPreprocessor2::GetDefaultTodo()), c.text, &out);
    std::vector<std::string> texts;
    for (const auto& token : out) {
      // Each token's [begin, end) byte range must reproduce its text from the original input, so a
      // split never alters characters.
      EXPECT_EQ(c.text.substr(token.begin, token.end - token.begin), token.text);
      texts.push_back(token.text);
    }
    // "word)))" ends as four tokens, although one 'right' run on "word))" splits off only one ')'.
    // The repeated passes account for the rest.
    EXPECT_EQ(absl::StrJoin(texts, " "), c.expected) << c.text;
  }
}

}  // namespace
}  // namespace universal_preprocessor
}  // namespace nlp
