// Golden cases of the language post-processors.
#include <string>

#include "absl/strings/ascii.h"
#include "absl/strings/str_split.h"
#include "gtest/gtest.h"
#include "util/utf8/internal/unilib.h"
#include "i18n/languages/language_enum.h"
#include "nlp/postproc/legacy/arabic_postprocessing.h"
#include "nlp/postproc/legacy/chinese_postprocessing.h"
#include "nlp/postproc/legacy/danda_postprocessing.h"
#include "nlp/postproc/legacy/japanese_postprocessing.h"
#include "nlp/postproc/legacy/kazakh_postprocessing.h"
#include "nlp/postproc/legacy/korean_postprocessing.h"
#include "nlp/postproc/legacy/polynesian_postprocessing.h"
#include "nlp/postproc/legacy/polynesian_postprocessing_okina_whitelist.h"
#include "nlp/postproc/legacy/thai_postprocessing.h"
#include "platform/android/testing/log_capture.h"
#include "base/vlog_is_on.h"

namespace nlp {
namespace legacy_postproc {
namespace {

using namespace i18n::languages;  // NOLINT

// Khmer and Lao output put this character where blanks stood between words.
constexpr char kZwsp[] = "\u200B";

// Runs a processor's whole PostProcess on a translation given in FromString form (blanks between
// tokens, tabs between units) and returns ToString. The tab cases show units printed separated by
// a newline.
std::string Post(BasePostProcessor* p, const std::string& translation,
                 const std::string& source = "x") {
  PreprocText text;
  text.FromString(translation);
  // Uses the processor's own language and turns off both skip-capitalisation and title case.
  EXPECT_TRUE(p->PostProcess(p->language(), source, false, false, &text));
  return text.ToString();
}

TEST(ArabicPostProcessorTest, GlueMarkersAndPunctuation) {
  ArabicPostProcessor ar(ARABIC);
  // A trailing "@" glues the next word on without a blank. In the next case, a leading "@" glues
  // the word to the one before.
  EXPECT_EQ(Post(&ar, "هذا@ كتاب"), "هذاكتاب");
  EXPECT_EQ(Post(&ar, "كتاب @،"), "كتاب،");
  // A lone marker stays and keeps the glue state.
  EXPECT_EQ(Post(&ar, "a@ @ b"), "a @b");
  // Two markers: an empty token that attaches the next one.
  PreprocText text;
  text.FromString("a @@ b");
  ar.PostProcess(ARABIC, "", false, false, &text);
  EXPECT_EQ(text.GetUnit(0).GetToken(1).surface(), "");
  EXPECT_FALSE(text.GetUnit(0).GetToken(1).space_before());
  EXPECT_FALSE(text.GetUnit(0).GetToken(2).space_before());
  // Punctuation inside tokens; the glue never crosses units.
  EXPECT_EQ(Post(&ar, "x,y;z ? 100% \u061F"), "x\u060Cy\u061Bz\u061F 100\u066A\u061F");
  // The marker before the tab cannot glue across the unit boundary.
  EXPECT_EQ(Post(&ar, "a@\tb"), "a\nb");
  std::string out;
  // Returns false and copies the input when no character maps, and true once one does.
  EXPECT_FALSE(ar.MapCharacters("abc", &out));
  EXPECT_EQ(out, "abc");
  EXPECT_TRUE(ar.MapCharacters("?", &out));
}

TEST(ChineseJapanesePostProcessorTest, QuotesAndPunctuation) {
  ChinesePostProcessor zh(CHINESE);
  // Straight quotes become curly ones, opening and closing in turn, and the count restarts in the
  // new unit. Blanks between CJK tokens vanish.
  EXPECT_EQ(Post(&zh, "\" \u4F60 \" \u597D \"\t\""), "\u201C\u4F60\u201D\u597D\u201C\n\u201C");
  EXPECT_EQ(Post(&zh, "\u4F60 ' \u597D"), "\u4F60'\u597D");
  EXPECT_EQ(Post(&zh, "\u4F60 , \u597D ."), "\u4F60\uFF0C\u597D\u3002");
  // ",," is two code points, so it stays ASCII.
  EXPECT_EQ(Post(&zh, "\u4F60 ,, \u597D"), "\u4F60,,\u597D");
  JapanesePostProcessor ja(JAPANESE);
  EXPECT_EQ(Post(&ja, "\u3042 , \u3044"), "\u3042\u3001\u3044");
  // Japanese leaves straight quotes as they are but keeps the blank before the opening one.
  EXPECT_EQ(Post(&ja, "\u3042 \" \u3044 \""), "\u3042 \"\u3044\"");
}

TEST(DandaKazakhPostProcessorTest, MarksAndGuillemets) {
  DandaPostProcessor hi(HINDI);
  // Hindi's full stop becomes a danda and attaches to the word.
  EXPECT_EQ(Post(&hi, "\u0928\u092E\u0938\u094D\u0924\u0947 ."), "\u0928\u092E\u0938\u094D\u0924\u0947\u0964");
  DandaPostProcessor mr(MARATHI);
  // Marathi keeps the ASCII full stop but still attaches it.
  EXPECT_EQ(Post(&mr, "a ."), "a.");
  KazakhPostProcessor kk(KAZAKH);
  // The guillemets restart with « in the second unit, and the apostrophe stays untouched.
  EXPECT_EQ(Post(&kk, "\" a \" b \" c\t\" d '"), "«a» b «c\n« d '");
}

TEST(KoreanPostProcessorTest, EndingsAndPunctuation) {
  KoreanPostProcessor ko(KOREAN);
  // Each row holds a translation in FromString form and the text expected after spacing.
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"그 는 학생 이다", "그는 학생이다"},
      {"\" 그 는", "\"그는"},
      {"나 \" 그 \" 집", "나 \"그\"집"},
      {"나 ( 그 ) 집", "나 (그) 집"},
      {"나 - 그", "나-그"},
      {"나 -- 그", "나 - 그"},
      {"나 , 그 . 집 \uFF1F 는", "나, 그. 집\uFF1F는"},
      {"나 집", "나 집"},
      {"« 그 » 집", "«그»집"},
  };
  for (const auto& c : cases) EXPECT_EQ(Post(&ko, c.in), c.out) << c.in;
  // Straight quotes pair up across the units of one text.
  EXPECT_EQ(Post(&ko, "나 \" 그\t집 \" 나"), "나 \"그\n집\"나");
  // No casing or mapping step runs.
  EXPECT_EQ(Post(&ko, "hello world", "Source"), "hello world");
}

TEST(KoreanPostProcessorTest, EndingsListFormat) {
  const absl::string_view text = KoreanEndingsText();
  ASSERT_GE(text.size(), 2u);
  EXPECT_EQ(text.front(), '\n');
  EXPECT_EQ(text.back(), '\n');
  KoreanPostProcessor ko(KOREAN);
  for (const char* entry : {"가", "과", "는", "도", "들", "로", "를", "면", "뿐", "시", "에", "여",
                            "와", "은", "을", "의", "이", "에서", "으로", "까지는", "께서는",
                            "습니다", "입니다", "했습니다", "겠습니까", "화되고", ""}) {
    EXPECT_TRUE(ko.IsEnding(entry)) << entry;
  }
  int one_syllable = 0;
  // Drops the outer newlines so that every split entry must be non-empty.
  for (absl::string_view entry : absl::StrSplit(text.substr(1, text.size() - 2), '\n')) {
    ASSERT_FALSE(entry.empty());
    // Each entry consists of whole three-byte characters, at most five of them, and every decoded
    // character lies in the range checked below.
    ASSERT_EQ(entry.size() % 3, 0u) << entry;
    ASSERT_LE(entry.size(), 15u) << entry;
    for (size_t i = 0; i < entry.size(); i += 3) {
      char32 c;
      ASSERT_EQ(DecodeRuneN(&c, entry.data() + i, 3), 3);
      ASSERT_TRUE(c >= 0xAC00 && c <= 0xD7A3) << entry;
    }
    one_syllable += entry.size() == 3;
  }
  // Entries exactly three bytes long hold a single character, and 17 of them do.
  EXPECT_EQ(one_syllable, 17);
}

TEST(PolynesianPostProcessorTest, OkinaNormalisation) {
  PolynesianPostProcessor haw(HAWAIIAN);
  const struct {
    const char* in;
    const char* out;
  } hawaiian[] = {
      {"ka'a", "kaʻa"},         {"'ole", "ʻole"},           {"'Ole", "ʻOle"},
      {"'aloha", "'aloha"},     {"'a'ole", "ʻaʻole"},       {"'aloha'e", "'alohaʻe"},
      {"'xyz", "'xyz"},         {"'", "'"},                 {"''a", "'ʻa"},
      {"hale", "hale"},
  };
  // Inner apostrophes before a vowel always convert ("ka'a"). An initial one stays converted only
  // for whitelisted words, matched after ASCII lowercasing ("'Ole"); otherwise it reverts
  // ("'aloha") while inner ones stay converted ("'aloha'e"). In "''a" only the second apostrophe
  // precedes a vowel.
  for (const auto& c : hawaiian) EXPECT_EQ(haw.NormalizeOkina(c.in), c.out) << c.in;
  PolynesianPostProcessor sm(SAMOAN);
  // Samoan's whitelist holds "ʻo" but not "ʻole", the reverse of the Hawaiian result for "'ole".
  EXPECT_EQ(sm.NormalizeOkina("'o"), "ʻo");
  EXPECT_EQ(sm.NormalizeOkina("'ole"), "'ole");
  PolynesianPostProcessor other(ENGLISH);
  // Another language gets the empty whitelist: the initial apostrophe reverts, and the inner one
  // still converts.
  EXPECT_EQ(other.NormalizeOkina("'o'a"), "'oʻa");
  // Through the pipeline: both strings of the token change.
  EXPECT_EQ(Post(&haw, "hale ka'a", "x"), "hale kaʻa");
}

TEST(PolynesianPostProcessorTest, LogLines) {
  PolynesianPostProcessor haw(HAWAIIAN);
  PolynesianPostProcessor other(ENGLISH);
  haw.NormalizeOkina("'ole");  // the once-only load line comes first
  // Level 3 is needed for the VLOG(3) lines in polynesian_postprocessing.cc. The previous level is
  // restored at the end.
  const int previous = base::SetVLOGLevel("polynesian_postprocessing", 3);
  {
    platform::ScopedAndroidLogCapture capture;
    EXPECT_EQ(haw.NormalizeOkina("hale"), "hale");
    // An unchanged word without an initial apostrophe logs nothing.
    EXPECT_TRUE(capture.lines().empty());
    haw.NormalizeOkina("'aloha");
    // Words from the translation are quoted through base::EscapeForLog.
    EXPECT_EQ(capture.CountContaining(
                  "'aloha is not on ʻokina-initial whitelist, so the initial apostrophe in "
                  "'aloha was not converted to an ʻokina"),
              1);
    haw.NormalizeOkina("ka'a");
    EXPECT_EQ(capture.CountContaining("ʻOkina normalization changed ka'a into kaʻa"), 1);
    other.NormalizeOkina("'o");
    other.NormalizeOkina("'a");
    // Each word that starts with a converted apostrophe looks up the whitelist, so two such words
    // give two ERROR lines.
    EXPECT_EQ(capture.CountContaining(
                  "PolynesianPostProcessor used for a language other than Hawaiian or Samoan."),
              2);
  }
  base::SetVLOGLevel("polynesian_postprocessing", previous);
}

TEST(PolynesianPostProcessorTest, Whitelists) {
  const auto& hawaiian = HawaiianOkinaWhitelist();
  for (const char* word : {"ʻo", "ʻa", "ʻi", "ʻe", "ʻoku", "ʻia", "ʻana", "ʻoe", "ʻoukou",
                           "ʻaʻole", "ʻikai", "ʻole", "ʻike", "ʻohʻŌ", "ʻakani",
                           "ʻakahikuleana", "ʻaiʻai", "ʻailolo", "ʻadara", "ʻabirama",
                           "ʻabia"}) {
    EXPECT_EQ(hawaiian.count(word), 1u) << word;
  }
  // Its absence is why "'aloha" keeps its ASCII apostrophe.
  EXPECT_EQ(hawaiian.count("ʻaloha"), 0u);
  for (const std::string& word : hawaiian) {
    EXPECT_EQ(word.rfind("ʻ", 0), 0u) << word;
    if (word != "ʻohʻŌ") {
      // Lookup lowercases only ASCII, so an entry with an ASCII capital could never match.
      EXPECT_EQ(absl::AsciiStrToLower(word), word);
    }
  }
  const absl::string_view text = HawaiianOkinaWhitelistText();
  EXPECT_EQ(text.front(), '\n');
  EXPECT_EQ(text.back(), '\n');
  EXPECT_EQ(SamoanOkinaWhitelist().size(), 12u);
  EXPECT_EQ(SamoanOkinaWhitelistText().size(), 79u);
  // Blanks, tabs and newlines all separate words, and empty pieces are dropped.
  EXPECT_EQ(ParseOkinaWhitelist("\n a  b\n\t \nc\n"), (std::set<std::string>{"a", "b", "c"}));
}

TEST(ThaiPostProcessorTest, SpacesAndZeroWidthSpaces) {
  ThaiPostProcessor th(THAI);
  const std::string ka = "\u0E01", kha = "\u0E02";
  // The blank between two Thai letters disappears.
  EXPECT_EQ(Post(&th, ka + " " + kha), ka + kha);
  EXPECT_EQ(Post(&th, ka + " " + kha + ". " + ka), ka + " " + kha + ". " + ka);
  // The spaced full stop attaches to the word before it and keeps the blank after it.
  EXPECT_EQ(Post(&th, ka + " . " + ka), ka + ". " + ka);
  EXPECT_EQ(Post(&th, ka + " ฯลฯ " + kha), ka + " ฯลฯ " + kha);
  // "ฯ" alone attaches left, while the longer token "ฯลฯ" above keeps both blanks.
  EXPECT_EQ(Post(&th, ka + " ฯ " + kha), ka + "ฯ " + kha);
  EXPECT_EQ(Post(&th, ka + " แต่ " + kha), ka + " แต่" + kha);
  // Latin-script words between Thai ones keep their blanks.
  EXPECT_EQ(Post(&th, ka + " hello world " + kha), ka + " hello world " + kha);

  ThaiPostProcessor km(KHMER);
  const std::string k1 = "\u1780", k2 = "\u1781";
  // In Khmer the blanks become zero-width spaces and the full stop becomes a Khmer sign.
  EXPECT_EQ(Post(&km, k1 + " " + k2 + " ."), k1 + kZwsp + k2 + kZwsp + "\u17D4");
  ThaiPostProcessor lo(LAOTHIAN);
  // Lao gets zero-width spaces too but keeps the ASCII full stop.
  EXPECT_EQ(Post(&lo, "\u0E81 \u0E82 ."), "\u0E81" + std::string(kZwsp) + "\u0E82" + kZwsp + ".");
  ThaiPostProcessor my(BURMESE);
  EXPECT_EQ(Post(&my, "\u1000 ."), "\u1000\u104B");
  EXPECT_EQ(Post(&th, ka + " ."), ka + ".");
}

}  // namespace
}  // namespace legacy_postproc
}  // namespace nlp
