// The splitter on a realistic German model: the compound parts of Debian's
// German word lists (testing/data), every part with the same count.
#include <string>
#include <vector>

#include "absl/strings/str_join.h"
#include "gtest/gtest.h"
#include "nlp/morphology/compound_splitting/compound_splitter.h"
#include "nlp/morphology/compound_splitting/testing/compound_model_writer.h"

namespace nlp {
namespace {

// The language the German vocabulary is built with; every Split call passes it.
constexpr int32_t kGerman = 5;

class GermanCompoundSplittingTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::vector<std::string> words;
    ASSERT_TRUE(fixtures::ReadWordList(fixtures::GermanCompoundPartsPath(), &words));
    // A much smaller count means a wrong or partial word list was found.
    ASSERT_GT(words.size(), 30000u);
    CompoundVocabularies model;
    *model.add_vocabulary() = fixtures::MakeGermanVocabulary(words, 1000);
    // Through the serialised form, as a dictionary hands it over.
    CompoundVocabularies parsed;
    ASSERT_TRUE(parsed.ParseFromString(model.SerializeAsString()));
    // Built once and shared by every test of the suite; TearDownTestSuite deletes it.
    splitter_ = new CompoundSplitter(parsed);
  }
  static void TearDownTestSuite() { delete splitter_; }

  // Joins the parts with single spaces, so a word the splitter leaves whole comes back as an empty
  // string.
  static std::string Split(const std::string& word, bool attach) {
    std::vector<std::string> parts;
    splitter_->Split(word, kGerman, &attach, &parts);
    return absl::StrJoin(parts, " ");
  }

  static CompoundSplitter* splitter_;
};

CompoundSplitter* GermanCompoundSplittingTest::splitter_ = nullptr;

TEST_F(GermanCompoundSplittingTest, SplitsCompoundsIntoTheirParts) {
  // The expected parts follow the word's casing. Capitalized input gives capitalized parts, and
  // all-lower or all-upper input keeps that case in each part. With attach false, linking
  // morphemes such as those in Bundes and Kinder are dropped.
  const std::pair<std::string, std::string> cases[] = {
      {"Haust\xC3\xBCr", "Haus T\xC3\xBCr"},
      {"Bundesverfassungsgericht", "Bund Verfassung Gericht"},
      {"Kindergarten", "Kind Garten"},
      {"Zeitschrift", "Zeit Schrift"},
      {"Donaudampfschifffahrt", "Donau Dampf Schiff Fahrt"},
      {"Bahnhofstraße", "Bahn Hof Straße"},
      {"haust\xC3\xBCr", "haus t\xC3\xBCr"},
      {"HAUST\xC3\x9CR", "HAUS T\xC3\x9CR"},
      // Parts themselves stay whole.
      {"Haus", ""},
      {"Verfassung", ""},
      {"Regierung", ""},
  };
  for (const auto& [word, parts] : cases) EXPECT_EQ(Split(word, false), parts) << word;
}

// With attach true, a linking morpheme stays on the part before it; the Arbeitszeit pair shows
// both settings.
TEST_F(GermanCompoundSplittingTest, AttachesLinkingMorphemes) {
  EXPECT_EQ(Split("Bundesverfassungsgericht", true), "Bundes Verfassungs Gericht");
  EXPECT_EQ(Split("Kindergarten", true), "Kinder Garten");
  EXPECT_EQ(Split("Arbeitszeit", true), "Arbeits Zeit");
  EXPECT_EQ(Split("Arbeitszeit", false), "Arbeit Zeit");
}

}  // namespace
}  // namespace nlp
