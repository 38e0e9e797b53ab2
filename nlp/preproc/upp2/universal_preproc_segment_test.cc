#include "nlp/preproc/upp2/universal_preproc_segment.h"

#include <memory>
#include <string>
#include <vector>

#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "gtest/gtest.h"
#include "i18n/languages/language_enum.h"
#include "nlp/preproc/upp2/tovi_slim_segmenter.h"
#include "nlp/preproc/upp2/universal_preprocessor2.h"
#include "platform/android/testing/log_capture.h"
#include "util/registration/registerer.h"

namespace nlp {
namespace universal_preprocessor {
namespace {

// Words of one token as "w1 w2 ...", "" when the component leaves it alone;
// checks that every word is fixed.
std::string Split(const UniversalPreprocSegment& segment, const std::string& text) {
  UniversalPreprocTokenList list = {UniversalPreprocToken(text)};
  std::vector<UniversalPreprocToken> out;
  // Process does not read the language argument, so CHINESE serves for every case.
  segment.Process(i18n::languages::CHINESE, list, list.begin(), &out);
  std::vector<std::string> words;
  for (const auto& token : out) {
    EXPECT_TRUE(token.is_fixed) << token.text;
    words.push_back(token.text);
  }
  return absl::StrJoin(words, " ");
}

std::unique_ptr<UniversalPreprocSegment> Make(const std::string& options) {
  auto segment = std::make_unique<UniversalPreprocSegment>();
  segment->Init(options);
  return segment;
}

TEST(UniversalPreprocSegmentTest, CharacterMode) {
  const auto segment = Make("use_char_segmenter=true");
  struct Case {
    const char* text;
    const char* words;
  } cases[] = {
      {"第12回", "第 12 回"},
      {"中１２", "中 １ ２"},        // full-width digits are separate
      {"123中国", "123 中 国"},      // judged by its first Han character
      {"ລາວ", "ລ າ ວ"},             // Lao only in this mode
      {"ひらがな", "ひ ら が な"},
      {"abc", ""},
      {"123", ""},
      {"...", ""},
      {"中 国", ""},                 // a space is never part of the output
  };
  for (const Case& c : cases) EXPECT_EQ(c.words, Split(*segment, c.text)) << c.text;
}

TEST(UniversalPreprocSegmentTest, SlimModeCoversTheTokenOrLeavesIt) {
  const auto segment = Make("");
  // Only coverage is checked here, since word boundaries are left to the neural segmenter.
  // Removing the blanks from the words must give the input back.
  for (const char* text : {"我们在北京大学学习中文", "ひらがなとカタカナ", "สวัสดีครับ",
                           "안녕하세요"}) {
    const std::string words = Split(*segment, text);
    ASSERT_FALSE(words.empty()) << text;
    std::string joined = words;
    joined.erase(std::remove(joined.begin(), joined.end(), ' '), joined.end());
    EXPECT_EQ(text, joined);
  }
  // Latin, digits and punctuation have no script in the slim mask, and Lao is only in the
  // character mode's mask. The blank in the last text breaks coverage.
  for (const char* text : {"abc", "1234", "?!", "ລາວ", "中 国"}) {
    EXPECT_EQ("", Split(*segment, text)) << text;
  }
}

TEST(UniversalPreprocSegmentTest, Options) {
  platform::ScopedAndroidLogCapture capture;
  // "no" reads as false, so the component runs in the default neural mode, and the unknown "foo"
  // is logged once.
  const auto segment = Make("foo=1:use_char_segmenter=no");
  EXPECT_EQ(1, capture.CountContaining("unknown argument: 'foo'"));
  EXPECT_FALSE(Split(*segment, "中国人").empty());
  EXPECT_DEATH(Make("use_char_segmenter=maybe"), "safe_strtob");
}

TEST(UniversalPreprocSegmentTest, FirstStrongScriptFoldsKanaAndSkipsCommon) {
  EXPECT_EQ(35, UniversalPreprocSegment::FirstStrongScript("12ひ"));
  EXPECT_EQ(35, UniversalPreprocSegment::FirstStrongScript("ア"));
  // Greek folds to Latin, which is reported as 1.
  EXPECT_EQ(1, UniversalPreprocSegment::FirstStrongScript("Ωx"));
  EXPECT_EQ(19, UniversalPreprocSegment::FirstStrongScript("ก"));
  // Only Common characters, or no characters at all, give the no-script value.
  EXPECT_EQ(152, UniversalPreprocSegment::FirstStrongScript("12 ,"));
  EXPECT_EQ(152, UniversalPreprocSegment::FirstStrongScript(""));
}

TEST(UniversalPreprocSegmentTest, SegmenterNamesGiveTheSingleton) {
  for (const char* name :
       {"CHINESE_TOVI_SLIM", "JAPANESE_TOVI_SLIM", "KOREAN_TOVI_SLIM", "THAI_TOVI_SLIM"}) {
    // Each name's factory must hand back the one shared segmenter rather than a fresh instance.
    ASSERT_TRUE(Registerer<SegmenterInterface>::IsRegistered(name)) << name;
    EXPECT_EQ(TOVISlimSegmenter::GetSingleton(),
              Registerer<SegmenterInterface>::GetFactory(name)->Run());
  }
  std::vector<std::string> words = {"stale"};
  // Segment replaces the vector's contents, so stale words are gone even for empty input.
  TOVISlimSegmenter::GetSingleton()->Segment("", &words);
  EXPECT_TRUE(words.empty());
  EXPECT_DEATH(TOVISlimSegmenter::GetSingleton()->Segment("x", nullptr), "tokens != nullptr");
}

TEST(UniversalPreprocSegmentTest, SingletonSegmentsChineseWithCallerOffsets) {
  UniversalPreprocessor2* upp = UniversalPreprocessor2::GetSingleton();
  ASSERT_TRUE(upp->HasComponent("segment"));
  for (const char* name : {"tovi_segment", "univ_segment", "char_segment"}) {
    EXPECT_TRUE(upp->HasComponent(name)) << name;
  }
  const std::string text = "我们在北京大学学习中文。";
  std::vector<UniversalPreprocToken> out;
  // AvailableTodo drops the names whose components are not linked in, so the test does not die on
  // a missing type.
  upp->ProcessText(i18n::languages::CHINESE, upp->AvailableTodo(upp->GetDefaultTodo()), text,
                   &out);
  ASSERT_GE(out.size(), 2u);
  // The offsets must tile the caller's text with no gap or overlap. Each token's text must equal
  // its slice, and the last token must end exactly at the text's length, full stop included.
  int next = 0;
  for (const auto& token : out) {
    EXPECT_EQ(next, token.begin) << token.text;
    EXPECT_EQ(text.substr(token.begin, token.end - token.begin), token.text);
    next = token.end;
  }
  EXPECT_EQ(static_cast<int>(text.size()), next);
}

}  // namespace
}  // namespace universal_preprocessor
}  // namespace nlp
