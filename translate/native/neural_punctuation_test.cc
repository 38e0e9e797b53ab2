// The trained English-to-Spanish model (nlp/lexmora/vesk/nmt_decoder/data/
// en_es_small) through the translator with the library's own engines: a
// final ".", "?" or "!" and a capitalised first word leave the translation of
// the words before them unchanged, over the model's held-out sentences. The
// marks come back in Spanish form ("¿...?", "¡...!"), a sentence without one
// gets a period, and a capitalised sentence gives a capitalised translation.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_split.h"
#include "absl/strings/strip.h"
#include "gtest/gtest.h"
#include "translate/native/translate_api.h"
#include "translating/native_app/dictionary/testing/demo_dictionaries.h"

namespace translating::offline::service {
namespace {

namespace md = native_app::mergeddict;

const std::string kModelDir =
    std::string(LV_SOURCE_ROOT) + "/nlp/lexmora/vesk/nmt_decoder/data/en_es_small";

struct HeldOut {
  std::string words;      // lower case, without the final mark
  std::string reference;  // the Spanish, without its marks
};

// The held-out sentences as heldout.tsv holds them (as the model sees them:
// lower case, marks as words of their own), without their marks.
std::vector<HeldOut> ReadHeldOut() {
  std::ifstream in(kModelDir + "/heldout.tsv");
  std::vector<HeldOut> rows;
  std::string line;
  while (std::getline(in, line)) {
    const std::vector<absl::string_view> fields = absl::StrSplit(line, '\t');
    if (fields.size() < 3) continue;
    absl::string_view words = fields[0], reference = fields[2];
    for (const char* mark : {" .", " ?", " !"}) {
      if (absl::ConsumeSuffix(&words, mark)) {
        absl::ConsumeSuffix(&reference, mark);
        break;
      }
    }
    if (!absl::ConsumePrefix(&reference, "\u00bf ")) absl::ConsumePrefix(&reference, "\u00a1 ");
    rows.push_back({std::string(words), std::string(reference)});
  }
  return rows;
}

std::string CapitaliseFirst(std::string text) {
  if (!text.empty()) text[0] = absl::ascii_toupper(text[0]);
  return text;
}

class NeuralPunctuationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/neural_punctuation_test.XXXXXX";
    dir_ = mkdtemp(tmpl);
    mkdir((dir_ + "/neural").c_str(), 0700);
    mkdir((dir_ + "/cache").c_str(), 0700);
    std::string error;
    md::fixtures::StateDictionaryOptions options;
    ASSERT_TRUE(md::fixtures::NeuralDemoDictionary(kModelDir, &options, &error)) << error;
    ASSERT_TRUE(md::fixtures::WriteStateDictionary(dir_ + "/neural", options, &error)) << error;
    DictSpec spec;
    spec.set_source_language("en");
    spec.set_target_language("es");
    spec.set_version("25");
    spec.set_dictionary_dir(dir_ + "/neural");
    spec.set_cache_dir(dir_ + "/cache");
    ASSERT_EQ(translator_.Load(spec), 0);
  }
  void TearDown() override { (void)system(("rm -rf " + dir_).c_str()); }

  std::string Translate(const std::string& text) {
    TranslateRequest request;
    request.set_text(text);
    return translator_.Translate(request).translation();
  }

  std::string dir_;
  Translator translator_;
};

// Over the held-out sentences of two words or more that the translator gets
// right without marks. (A one-word held-out sentence, such as "twelve", was
// never seen alone in any form; the small model guesses at it, and a mark
// can change the guess.)
TEST_F(NeuralPunctuationTest, FinalMarksAndCapitalsLeaveTheWordsTranslationUnchanged) {
  const std::vector<HeldOut> held_out = ReadHeldOut();
  ASSERT_GE(held_out.size(), 100u);
  struct Form {
    bool capital;
    const char* mark;
    const char* opening;  // of the Spanish sentence
  };
  const Form forms[] = {{true, "", ""},     {false, ".", ""},   {true, ".", ""},
                        {false, "?", "¿"}, {true, "?", "¿"}, {false, "!", "¡"},
                        {true, "!", "¡"}};
  int checked = 0;
  for (const HeldOut& row : held_out) {
    if (row.words.find(' ') == std::string::npos) continue;
    // A short sentence without a final mark is given a period (the
    // dictionary's add-period step), so its translation ends in one.
    std::string plain = Translate(row.words);
    if (!absl::EndsWith(plain, ".")) continue;
    plain.pop_back();
    if (plain != row.reference) continue;
    ++checked;
    for (const Form& form : forms) {
      const std::string written = (form.capital ? CapitaliseFirst(row.words) : row.words) +
                                  form.mark;
      const std::string want = std::string(form.opening) +
                               (form.capital ? CapitaliseFirst(plain) : plain) +
                               (*form.mark ? form.mark : ".");
      EXPECT_EQ(Translate(written), want) << "'" << written << "'";
    }
  }
  EXPECT_GE(checked, 150);
  RecordProperty("sentences_checked", checked);
}

}  // namespace
}  // namespace translating::offline::service
