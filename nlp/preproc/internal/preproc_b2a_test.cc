/*
 * Tests the compiled-in British-to-American list and the PreprocB2A component built through the
 * factory. The list test checks the list's layout, word shape and uniqueness, and a sample of
 * named pairs. The component tests run Tokenize or Annotate on a single segment. They check case
 * handling and the language gate, and they check option errors, both as reported by
 * ValidateOptions and as fatal through CreateComponent.
 */
#include "nlp/preproc/internal/preproc_b2a.h"

#include <map>
#include <string>
#include <vector>

#include "absl/strings/ascii.h"
#include "absl/strings/str_split.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/preproc/internal/british_to_american_spellings.h"
#include "nlp/preproc/internal/preproc_component_factory.h"
#include "nlp/preproc/internal/testing/segments_for_test.h"

namespace nlp {
namespace {

using ::nlp::fixtures::Labels;
using ::nlp::fixtures::OneSegment;
using ::nlp::fixtures::Segments;
using ::nlp::fixtures::Texts;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Language ids handed to ExtendedPreprocOptions; only kEnglish is rewritten.
constexpr int32_t kEnglish = 0;
constexpr int32_t kFrench = 4;

TEST(BritishToAmericanSpellingsTest, FormatAndNamedPairs) {
  const std::string text = kBritishToAmericanSpellings;
  ASSERT_FALSE(text.empty());
  // Because of the leading newline the first split line is empty, and it is skipped like a comment
  // line.
  EXPECT_EQ(text[0], '\n');
  std::vector<std::string> lines = absl::StrSplit(text, '\n');
  ASSERT_GE(lines.size(), 3u);
  // Index 0 is the empty line from the leading newline; the header comment is expected at index 2.
  EXPECT_EQ(lines[2], "# List of British to American spelling variants.");
  std::map<std::string, std::string> pairs;
  for (const std::string& line : lines) {
    if (line.empty() || line[0] == '#') continue;
    // No SkipEmpty here, unlike Spellings, so a doubled tab fails the size check instead of being
    // tolerated.
    std::vector<std::string> v = absl::StrSplit(line, '\t');
    ASSERT_EQ(v.size(), 2u) << line;
    for (const std::string& word : v) {
      // Each word must be 3 to 20 lower-case ASCII letters, so the lower-casing in Spellings
      // leaves it unchanged.
      EXPECT_GE(word.size(), 3u) << line;
      EXPECT_LE(word.size(), 20u) << line;
      for (char c : word) EXPECT_TRUE(absl::ascii_islower(c)) << line;
    }
    // A repeated British word would also make gtl::InsertOrDie in Spellings end the process.
    EXPECT_TRUE(pairs.emplace(v[0], v[1]).second) << "duplicate " << v[0];
  }
  EXPECT_GT(pairs.size(), 1000u);
  const std::pair<std::string, std::string> named[] = {
      {"acclimatisation", "acclimatization"},
      {"agonise", "agonize"},
      {"armour", "armor"},
      {"behaviour", "behavior"},
      {"cancelled", "canceled"},
      {"travelled", "traveled"},
      {"anaemia", "anemia"},
      {"aesthete", "esthete"},
      {"centre", "center"},
      {"theatre", "theater"},
      {"analyse", "analyze"},
      {"analyses", "analyzes"},
      {"defence", "defense"},
      {"licence", "license"},
      {"programme", "program"},
      {"kilogramme", "kilogram"},
      {"catalogue", "catalog"},
      {"acknowledgement", "acknowledgment"},
      {"adaptor", "adapter"},
      {"aeroplane", "airplane"},
      {"ageing", "aging"},
      {"aluminium", "aluminum"},
      {"cheque", "check"},
      {"grey", "gray"},
      {"kerb", "curb"},
      {"mould", "mold"},
      {"plough", "plow"},
      {"sceptic", "skeptic"},
      {"tyre", "tire"},
      {"worshipping", "worshiping"},
  };
  for (const auto& [british, american] : named) {
    auto it = pairs.find(british);
    ASSERT_NE(it, pairs.end()) << british;
    EXPECT_EQ(it->second, american);
  }
  // std::map orders its keys, so this checks that no British word sorts before "acclimatisation".
  EXPECT_EQ(pairs.begin()->first, "acclimatisation");
}

// Builds a component from `spec` with a fresh factory, runs only Tokenize on one segment of
// `tokens` and returns the tokens' texts.
std::vector<std::string> Rewrite(const std::string& spec, int32_t language,
                                 const std::vector<std::string>& tokens) {
  PreprocComponentFactory factory;
  PreprocComponent* component = factory.CreateComponent(spec);
  Segments segments = OneSegment(tokens);
  component->Tokenize(ExtendedPreprocOptions(language), &segments);
  return Texts(*segments[0]);
}

TEST(PreprocB2ATest, TokenizeFollowsCase) {
  // Covers each case branch: first-upper and all-upper are kept, mixed case falls to lower case,
  // and American and unlisted words stay. "Centre's" is not found because the lookup uses the
  // whole token text.
  EXPECT_THAT(Rewrite("PreprocB2A/b2a", kEnglish,
                      {"colour", "Colour", "COLOUR", "CoLoUr", "color", "the", "Centre's"}),
              ElementsAre("color", "Color", "COLOR", "color", "color", "the", "Centre's"));
  // kFrench leaves even listed words alone.
  EXPECT_THAT(Rewrite("PreprocB2A/b2a", kFrench, {"colour", "Centre"}),
              ElementsAre("colour", "Centre"));
}

TEST(PreprocB2ATest, AnnotateAddsStoredThenAdjustedLabel) {
  // The mode value is matched in any ASCII case.
  for (const std::string mode : {"annotate", "Annotate"}) {
    PreprocComponentFactory factory;
    PreprocComponent* component = factory.CreateComponent("PreprocB2A/b2a:mode=" + mode);
    EXPECT_EQ(component->GetMode(), PREPROC_ANNOTATE);
    Segments segments = OneSegment({"Centre", "colour", "town"});
    component->Annotate(ExtendedPreprocOptions(kEnglish), &segments);
    // Annotate keeps token texts as they were and only adds labels.
    EXPECT_THAT(Texts(*segments[0]), ElementsAre("Centre", "colour", "town"));
    EXPECT_THAT(Labels(*segments[0], 0, REPLACEMENT_TEXT), ElementsAre("center", "Center"));
    EXPECT_THAT(Labels(*segments[0], 1, REPLACEMENT_TEXT), ElementsAre("color", "color"));
    // The unlisted "town" gets no label at all.
    EXPECT_THAT(Labels(*segments[0], 2, REPLACEMENT_TEXT), IsEmpty());
    Segments french = OneSegment({"Centre"});
    component->Annotate(ExtendedPreprocOptions(kFrench), &french);
    EXPECT_THAT(Labels(*french[0], 0, REPLACEMENT_TEXT), IsEmpty());
  }
}

TEST(PreprocB2ATest, BadOptions) {
  PreprocB2A component;
  std::string error;
  // Mode names are case-insensitive, so "TOKENIZE" passes.
  EXPECT_TRUE(component.ValidateOptions("mode=TOKENIZE", &error));
  EXPECT_FALSE(component.ValidateOptions("mode=split", &error));
  EXPECT_EQ(error, "Unsupported mode: split");
  EXPECT_FALSE(component.ValidateOptions("lang=en", &error));
  EXPECT_EQ(error, "Unknown option \"lang\"");
  // The options that ValidateOptions reports make Init end the process with the same message.
  EXPECT_DEATH(PreprocComponentFactory().CreateComponent("PreprocB2A/b2a:mode=split"),
               "Unsupported mode: split");
  EXPECT_DEATH(PreprocComponentFactory().CreateComponent("PreprocB2A/b2a:lang=en"),
               "Unknown option \"lang\"");
}

}  // namespace
}  // namespace nlp
