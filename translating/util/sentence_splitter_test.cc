/*
 * Tests the sentence splitter through its public calls and several internal helpers. A table of
 * cases compares the sentences Split returns for each language, and focused tests cover
 * abbreviations, quote tracking, piece lists and the settings flags. Randomised tests check two
 * things: that pieces cover every input byte, and that the word walk matches the whitespace
 * delimiter. Each test that changes flags holds an absl::FlagSaver, so later tests see the
 * defaults again.
 */
#include "translating/util/sentence_splitter.h"

#include <random>
#include <string>
#include <vector>

#include "absl/flags/flag.h"
#include "absl/flags/reflection.h"
#include "absl/strings/str_split.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/preproc/upp2/utf8_whitespace_delimiter.h"
#include "translating/util/sentence_splitter_internal.h"
#include "translating/util/sentence_splitter_settings.h"
#include "util/utf8/internal/encodingutils.h"
#include "util/utf8/internal/unilib.h"

namespace translating {
namespace {

using i18n::languages::Language;
using testing::ElementsAre;
using testing::ElementsAreArray;

// Copies each view into a std::string so matchers can compare with literals; the views point into
// text, as PiecesCoverRandomText checks.
std::vector<std::string> Split(absl::string_view text, Language language) {
  std::vector<absl::string_view> views;
  SplitIntoSentences(text, language, &views);
  return std::vector<std::string>(views.begin(), views.end());
}

// Appends n copies of s; an n of zero or less gives an empty string.
std::string Repeat(absl::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out.append(s.data(), s.size());
  return out;
}

// Its bytes E0 B8 81 meet the quick Thai test in ContainsSoutheastAsianScript, so texts starting
// with it count as Thai without the pattern.
const std::string kThaiLetter = "\xE0\xB8\x81";  // U+0E01

// One table row: name labels a failure, and sentences lists the expected output in order, an empty
// list meaning no sentence at all.
struct SplitCase {
  const char* name;
  std::string text;
  Language language;
  std::vector<std::string> sentences;
};

TEST(SentenceSplitterTest, SplitsSentences) {
  using namespace i18n::languages;  // NOLINT
  // The rows show several things. Abbreviations are looked up per language, so "Dr." holds for
  // ENGLISH but not HEBREW. Colons and the ellipsis end sentences only in the languages named. For
  // Thai text, the outcome depends on the piece lengths on each side. A Thai request with no Thai
  // script falls back to the word rules.
  const SplitCase cases[] = {
      {"two sentences", "Hello world. How are you?", ENGLISH,
       {"Hello world.", "How are you?"}},
      {"abbreviation", "Dr. Smith arrived.", ENGLISH, {"Dr. Smith arrived."}},
      {"abbreviation is per language", "Dr. Smith arrived.", HEBREW,
       {"Dr.", "Smith arrived."}},
      {"initial", "J. Smith came. Then", ENGLISH, {"J. Smith came.", "Then"}},
      {"number", "Chapter 12. Next", ENGLISH, {"Chapter 12. Next"}},
      {"parentheses", "He said (see above. It) works.", ENGLISH,
       {"He said (see above. It) works."}},
      {"quotes", "\"Stop. Now.\" she said.", ENGLISH, {"\"Stop. Now.\"", "she said."}},
      {"two periods", "Wait... what", ENGLISH, {"Wait... what"}},
      {"footnote", "end.[2] Next", ENGLISH, {"end.[2]", "Next"}},
      {"footnotes", "end.[2][31] Next", ENGLISH, {"end.[2][31]", "Next"}},
      {"closing quote", "\"Go.\" Then", ENGLISH, {"\"Go.\"", "Then"}},
      {"closing apostrophe", "'Go.' Then", ENGLISH, {"'Go.'", "Then"}},
      {"unknown language abbreviation", "It is 5 p.m. now", UNKNOWN_LANGUAGE,
       {"It is 5 p.m. now"}},
      {"semicolon and bar", "a; b| c", ENGLISH, {"a;", "b|", "c"}},
      {"Devanagari danda", "\xE0\xA4\x95\xE0\xA5\xA4 \xE0\xA4\x96", HINDI,
       {"\xE0\xA4\x95\xE0\xA5\xA4", "\xE0\xA4\x96"}},
      {"Ethiopic double word space", "\xE1\x88\x80\xE1\x8D\xA1\xE1\x8D\xA1 x", TIGRINYA,
       {"\xE1\x88\x80\xE1\x8D\xA1\xE1\x8D\xA1", "x"}},
      {"Korean ellipsis",
       "\xED\x96\x88\xEB\x8B\xA4\xE2\x80\xA6\xEA\xB7\xB8\xEB\xA6\xAC\xEA\xB3\xA0 "
       "\xEA\xB0\x94\xEB\x8B\xA4.",
       KOREAN,
       {"\xED\x96\x88\xEB\x8B\xA4\xE2\x80\xA6",
        "\xEA\xB7\xB8\xEB\xA6\xAC\xEA\xB3\xA0 \xEA\xB0\x94\xEB\x8B\xA4."}},
      {"Korean word ending in ellipsis", "\xED\x96\x88\xEB\x8B\xA4\xE2\x80\xA6 x", KOREAN,
       {"\xED\x96\x88\xEB\x8B\xA4\xE2\x80\xA6", "x"}},
      {"ellipsis is no mark elsewhere", "a\xE2\x80\xA6 b", ENGLISH, {"a\xE2\x80\xA6 b"}},
      {"Amharic colons", "\xE1\x89\x83\xE1\x88\x8D:: \xE1\x88\x8C\xE1\x88\x8B", AMHARIC,
       {"\xE1\x89\x83\xE1\x88\x8D::", "\xE1\x88\x8C\xE1\x88\x8B"}},
      {"Armenian colon", "\xD5\xA2\xD5\xA1\xD5\xBC: \xD5\xA2\xD5\xA1\xD5\xBC", ARMENIAN,
       {"\xD5\xA2\xD5\xA1\xD5\xBC:", "\xD5\xA2\xD5\xA1\xD5\xBC"}},
      {"colon elsewhere", "a: b", ENGLISH, {"a: b"}},
      {"Japanese", "\xE4\xBB\x8A\xE6\x97\xA5\xE3\x80\x82\xE6\x98\x8E\xE6\x97\xA5\xE3\x80\x82",
       JAPANESE, {"\xE4\xBB\x8A\xE6\x97\xA5\xE3\x80\x82", "\xE6\x98\x8E\xE6\x97\xA5\xE3\x80\x82"}},
      {"Japanese corner brackets",
       "\xE3\x80\x8C\xE8\xA1\x8C\xE3\x81\x8F\xE3\x80\x82\xE3\x80\x8D\xE3\x81\xA8\xE8\xA8\x80"
       "\xE3\x81\xA3\xE3\x81\x9F\xE3\x80\x82",
       JAPANESE,
       {"\xE3\x80\x8C\xE8\xA1\x8C\xE3\x81\x8F\xE3\x80\x82\xE3\x80\x8D\xE3\x81\xA8\xE8\xA8\x80"
        "\xE3\x81\xA3\xE3\x81\x9F\xE3\x80\x82"}},
      {"full-width stop between digits", "3\xEF\xBC\x8E" "5", JAPANESE, {"3\xEF\xBC\x8E" "5"}},
      {"full-width digits", "\xEF\xBC\x93\xEF\xBC\x8E\xEF\xBC\x95", CHINESE,
       {"\xEF\xBC\x93\xEF\xBC\x8E\xEF\xBC\x95"}},
      {"full-width parentheses", "\xEF\xBC\x88\xE3\x80\x82\xEF\xBC\x89\xE3\x80\x82",
       CHINESE_T, {"\xEF\xBC\x88\xE3\x80\x82\xEF\xBC\x89\xE3\x80\x82"}},
      {"ASCII stop is no CJK mark", "a. b", CHINESE, {"a. b"}},
      {"CJK leading and inner spaces", "  \xE4\xB8\x80\xE3\x80\x82 \t\xE4\xBA\x8C", JAPANESE,
       {"  \xE4\xB8\x80\xE3\x80\x82", "\xE4\xBA\x8C"}},
      {"CJK text after NUL", std::string("\xE4\xB8\x80\xE3\x80\x82\0\xE4\xBA\x8C", 10),
       CHINESE, {"\xE4\xB8\x80\xE3\x80\x82", std::string("\0\xE4\xBA\x8C", 4)}},
      {"CJK blank text", "  \xE3\x80\x80 ", JAPANESE, {}},
      {"Thai long pieces", Repeat(kThaiLetter, 20) + ". " + Repeat(kThaiLetter, 20), THAI,
       {Repeat(kThaiLetter, 20) + ".", Repeat(kThaiLetter, 20)}},
      {"Thai short left piece", Repeat(kThaiLetter, 5) + " " + Repeat(kThaiLetter, 20), THAI,
       {Repeat(kThaiLetter, 5) + " " + Repeat(kThaiLetter, 20)}},
      {"Thai text joins Latin tokens", "Hello. World " + kThaiLetter, THAI,
       {"Hello. World " + kThaiLetter}},
      {"Thai without Thai script", "Dr. Smith came. Then", THAI, {"Dr. Smith came.", "Then"}},
      {"invalid bytes", "Bad \xFF. Next", ENGLISH, {"Bad \xFF.", "Next"}},
      {"empty", "", ENGLISH, {}},
      {"blank", " \t\n\xE3\x80\x80", ENGLISH, {}},
      {"blank Thai", "  ", THAI, {}},
  };
  // ElementsAreArray compares count and order; streaming the name into the message identifies the
  // failing row.
  for (const SplitCase& c : cases) {
    EXPECT_THAT(Split(c.text, c.language), ElementsAreArray(c.sentences)) << c.name;
  }
}

// Words that are also abbreviations somewhere end sentences when written as
// words; the capitalised abbreviations still hold a sentence together.
TEST(SentenceSplitterTest, OrdinaryWordsEndSentences) {
  using namespace i18n::languages;  // NOLINT
  EXPECT_THAT(Split("Come in. Sit down.", ENGLISH), ElementsAre("Come in.", "Sit down."));
  EXPECT_THAT(Split("He said no. Then he left.", ENGLISH),
              ElementsAre("He said no.", "Then he left."));
  // For each word, "It was <word>." must come out as its own sentence; a failure names the word.
  for (const char* word : {"in", "no", "sun", "sat", "wed", "mon", "min", "max", "est",
                           "lit", "org", "temp", "var", "mar"}) {
    const std::string first = std::string("It was ") + word + ".";
    EXPECT_THAT(Split(first + " Then it ended.", ENGLISH),
                ElementsAre(first, "Then it ended."))
        << word;
  }
  // Capitalised "Mar." before a number keeps the sentence together, while "noon." still ends it.
  EXPECT_THAT(Split("It opens Mar. 5 at noon. Come.", ENGLISH),
              ElementsAre("It opens Mar. 5 at noon.", "Come."));
  // A number with a unit ends a Russian sentence: "He walked 5km. Then rested."
  EXPECT_THAT(Split("\xD0\x9E\xD0\xBD \xD0\xBF\xD1\x80\xD0\xBE\xD1\x88\xD1\x91\xD0\xBB "
                    "5\xD0\xBA\xD0\xBC. \xD0\x9F\xD0\xBE\xD1\x82\xD0\xBE\xD0\xBC "
                    "\xD0\xBE\xD1\x82\xD0\xB4\xD0\xBE\xD1\x85\xD0\xBD\xD1\x83\xD0\xBB.",
                    RUSSIAN)
                  .size(),
              2u);
}

TEST(SentenceSplitterTest, PiecesShowTheTextBetweenSentences) {
  std::vector<PublicSentencePiece> pieces;
  SplitIntoSentencePieces("Hello world. How are you? ", i18n::languages::ENGLISH, &pieces);
  // Worked numbers: "Hello world." is a 12-byte sentence, the space after it a 1-byte gap, "How
  // are you?" another 12, and the trailing space 1, summing to the 26-byte input.
  EXPECT_THAT(pieces, ElementsAre(PublicSentencePiece{12, true}, PublicSentencePiece{1, false},
                                  PublicSentencePiece{12, true}, PublicSentencePiece{1, false}));
  // The vector is reused, and exactly one piece is expected, so the call replaces earlier contents
  // rather than appending; an empty text still gives one zero-length piece.
  SplitIntoSentencePieces("", i18n::languages::ENGLISH, &pieces);
  EXPECT_THAT(pieces, ElementsAre(PublicSentencePiece{0, false}));
  // Blank text is a single non-sentence piece spanning both bytes.
  SplitIntoSentencePieces("  ", i18n::languages::JAPANESE, &pieces);
  EXPECT_THAT(pieces, ElementsAre(PublicSentencePiece{2, false}));
}

TEST(SentenceSplitterTest, LongQuotedSentenceBreaksAtNextMark) {
  // Inside quotation marks no word breaks until the sentence reaches 1000
  // characters; the next sentence mark then ends it.
  const std::string text = "\"Start." + Repeat(" word.", 200) + " End.";
  const std::vector<std::string> sentences = Split(text, i18n::languages::ENGLISH);
  ASSERT_GT(sentences.size(), 1u);
  // Lengths are counted in characters, as the limit is. The 7-character start plus six per "
  // word." first reaches 1000 at 7 + 6*166 = 1003. The sentence should therefore end within one
  // word of the limit, hence the window [1000, 1006).
  const int32_t first = EncodingUtils::UTF8StrLen(sentences[0].data(), sentences[0].size());
  EXPECT_GE(first, 1000);
  EXPECT_LT(first, 1006);

  // One opening corner bracket followed by 600 pairs of a character and a full stop.
  const std::string cjk = "\xE3\x80\x8C" + Repeat("\xE4\xB8\x80\xE3\x80\x82", 600);
  const std::vector<std::string> cjk_sentences = Split(cjk, i18n::languages::JAPANESE);
  ASSERT_GT(cjk_sentences.size(), 1u);
  // 1 + 2*500 = 1001 is the first total at or past 1000 that ends on a full stop.
  EXPECT_EQ(EncodingUtils::UTF8StrLen(cjk_sentences[0].data(), cjk_sentences[0].size()), 1001);
}

// Texts that never let a sentence end: each byte is looked at a bounded
// number of times, so these stay quick at any length.
TEST(SentenceSplitterTest, UnendingSentencesOfManyWords) {
  // 50000 copies of "Dr. " (200000 bytes) never end a sentence, so the whole text is one.
  const std::string abbreviations = Repeat("Dr. ", 50000);
  EXPECT_EQ(Split(abbreviations, i18n::languages::ENGLISH).size(), 1u);
  // Each full-width stop but the last sits before the digit 3, and the last closes the text, so
  // one sentence results.
  const std::string digits = Repeat("3\xEF\xBC\x8E", 50000);
  EXPECT_EQ(Split(digits, i18n::languages::CHINESE).size(), 1u);
  // 20000 words at two sentences each gives the 40000 checked below.
  const std::string korean = Repeat("\xEA\xB0\x80\xE2\x80\xA6\xE2\x80\xA6 ", 20000);
  // Each word gives two sentences: "가…" and "…".
  EXPECT_EQ(Split(korean, i18n::languages::KOREAN).size(), 40000u);
}

// Turns cutting on with a 5-byte limit for each test of this fixture; the FlagSaver member undoes
// SetUp's changes when the test object is destroyed.
class SplitLongSentencesTest : public testing::Test {
 protected:
  void SetUp() override {
    absl::SetFlag(&FLAGS_split_long_sentences, true);
    absl::SetFlag(&FLAGS_max_sentence_length, 5);
  }

 private:
  absl::FlagSaver flags_;  // restores the settings after each test
};

TEST_F(SplitLongSentencesTest, CutsAtCharacterBoundaries) {
  std::vector<SentencePiece> pieces;
  // Worked numbers: the 12-byte run is cut into "aaaaa", "aaaaa", then "aa bb", three 5-byte
  // pieces covering the 15-byte text, each flagged 1.
  ComputeSentencePieces("aaaaaaaaaaaa bb", i18n::languages::ENGLISH, &pieces);
  EXPECT_THAT(pieces, ElementsAre(SentencePiece{5, 1}, SentencePiece{5, 1},
                                  SentencePiece{5, 1}));
  pieces.clear();
  // Seven two-byte characters: a cut after 5 bytes would split one.
  ComputeSentencePieces(Repeat("\xC3\xA9", 7), i18n::languages::FRENCH, &pieces);
  // Four bytes is the most whole two-byte characters that fit in 5, so 4 + 4 + 4 + 2 = 14 bytes.
  EXPECT_THAT(pieces, ElementsAre(SentencePiece{4, 1}, SentencePiece{4, 1},
                                  SentencePiece{4, 1}, SentencePiece{2, 1}));
}

// Not in the fixture, so it keeps its own FlagSaver. With quotes ignored, the stop inside the
// quotation ends a sentence, unlike the "quotes" row of the table.
TEST(SentenceSplitterTest, IgnoreQuotesSetting) {
  absl::FlagSaver flags;
  absl::SetFlag(&FLAGS_sentence_splitter_ignore_quotes, true);
  EXPECT_THAT(Split("\"Stop. Now.\" she", i18n::languages::ENGLISH),
              ElementsAre("\"Stop.", "Now.\"", "she"));
}

TEST(SentenceSplitterInternalTest, SentenceEnds) {
  using sentence_splitter_internal::IsSentenceEnd;
  // prev is the character before last; a stop after another character ends a sentence, but ".."
  // does not.
  EXPECT_TRUE(IsSentenceEnd("a", ".", i18n::languages::ENGLISH));
  EXPECT_TRUE(IsSentenceEnd("", "?", i18n::languages::ENGLISH));
  EXPECT_FALSE(IsSentenceEnd(".", ".", i18n::languages::ENGLISH));
  // The two Ethiopic word spaces end a sentence only as a pair: joined they match the table entry,
  // while last alone does not.
  EXPECT_TRUE(IsSentenceEnd("\xE1\x8D\xA1", "\xE1\x8D\xA1", i18n::languages::ENGLISH));
  EXPECT_FALSE(IsSentenceEnd("", "\xE1\x8D\xA1", i18n::languages::ENGLISH));
  // A colon ends a sentence only for Armenian, or for Amharic when the character before it is also
  // a colon.
  EXPECT_FALSE(IsSentenceEnd("a", ":", i18n::languages::ENGLISH));
  EXPECT_TRUE(IsSentenceEnd("a", ":", i18n::languages::ARMENIAN));
  EXPECT_TRUE(IsSentenceEnd(":", ":", i18n::languages::AMHARIC));
  EXPECT_FALSE(IsSentenceEnd("a", ":", i18n::languages::AMHARIC));
  // The ellipsis counts as an end only for Korean.
  EXPECT_TRUE(IsSentenceEnd("a", "\xE2\x80\xA6", i18n::languages::KOREAN));
}

// The word walk agrees with the string splitter's white-space delimiter.
TEST(SentenceSplitterInternalTest, WordsAreTheWhitespaceDelimiterPieces) {
  // Mixes letters, ASCII and Unicode spaces, NUL, control bytes and a four-byte character, so
  // random texts interleave separators with non-separators.
  const std::vector<std::string> atoms = {
      "a", "\xC3\xA9", " ", "\t", "\n", "\v", "\f", "\r", "\xC2\x85", "\xC2\xA0",
      "\xE1\x9A\x80", "\xE2\x80\x8A", "\xE2\x80\x8B", "\xE2\x80\xA8", "\xE2\x80\xAF",
      "\xE3\x80\x80", "\xE3\x80\x81", std::string(1, '\0'), "\x1C", "\xF0\x9F\x98\x80"};
  // A fixed seed makes each round reproducible; the round number printed on failure locates the
  // input.
  std::mt19937 rng(7);
  for (int round = 0; round < 500; ++round) {
    std::string text;
    // Zero to eleven atoms per text; a zero-atom text is empty and must give no words on either
    // side.
    for (int i = rng() % 12; i > 0; --i) text += atoms[rng() % atoms.size()];
    // SkipEmpty drops the empty pieces between adjacent separators, so only words are compared.
    std::vector<absl::string_view> expected =
        absl::StrSplit(text, nlp::universal_preprocessor::UTF8WhitespaceDelimiter(),
                       absl::SkipEmpty());
    ASSERT_EQ(sentence_splitter_internal::WhitespaceWords(text), expected) << round;
  }
}

TEST(SentenceSplitterInternalTest, SplitAfterEllipses) {
  // The expected result has the word cut after each ellipsis, then an empty string before "c".
  const std::string word = "a\xE2\x80\xA6" "b\xE2\x80\xA6";
  EXPECT_THAT(sentence_splitter_internal::SplitAfterEllipses({word, "c"}),
              ElementsAre("a\xE2\x80\xA6", "b\xE2\x80\xA6", "", "c"));
}

// Pieces always cover the input byte for byte, never split a character, and
// the sentences are views inside the input, whatever the bytes.
TEST(SentenceSplitterTest, PiecesCoverRandomText) {
  // Includes bad bytes (a lone 0xFF and a cut-off three-byte sequence), marks, quotes, brackets,
  // footnotes and abbreviations, so short random texts reach many splitter rules.
  const std::vector<std::string> atoms = {
      "a", "Z", "1", ".", "..", "?", "!", ";", ":", "\"", "'", "(", ")", "[2]", " ", "  ",
      "\t", "\n", std::string(1, '\0'), "\xFF", "\xE2\x80", "\xE2\x80\xA6", "\xE3\x80\x82",
      "\xE3\x80\x8C", "\xE3\x80\x8D", "\xEF\xBC\x8E", "\xEF\xBC\x93", "\xEF\xBC\x88",
      "\xE3\x80\x80", "\xE1\x8D\xA1", kThaiLetter, "\xE0\xBA\x81", "Dr.", "U.S.",
      "\xC3\xA9", "\xF0\x9F\x98\x80"};
  // Casts -5 and 100000 to Language, so values that name no listed language also go through the
  // splitter.
  const Language languages[] = {
      i18n::languages::ENGLISH, i18n::languages::JAPANESE, i18n::languages::CHINESE,
      i18n::languages::THAI,    i18n::languages::KOREAN,   i18n::languages::AMHARIC,
      i18n::languages::ARMENIAN, i18n::languages::GERMAN,  i18n::languages::UNKNOWN_LANGUAGE,
      static_cast<Language>(-5), static_cast<Language>(100000)};
  absl::FlagSaver flags;  // restored even when an ASSERT ends the test
  std::mt19937 rng(20261214);
  for (int round = 0; round < 1500; ++round) {
    std::string text;
    const int n = rng() % 40;
    for (int i = 0; i < n; ++i) text += atoms[rng() % atoms.size()];
    const Language language = languages[round % std::size(languages)];
    // Every fifth round turns cutting on with a random limit of 1 to 7 bytes; other rounds set the
    // defaults back, since flag values persist between rounds.
    const bool cut_long = round % 5 == 0;
    absl::SetFlag(&FLAGS_split_long_sentences, cut_long);
    absl::SetFlag(&FLAGS_max_sentence_length, cut_long ? 1 + rng() % 7 : 1000);
    std::vector<SentencePiece> pieces;
    ComputeSentencePieces(text, language, &pieces);
    // In the working text (bad bytes as '?') continuation bytes lie only
    // inside characters.
    const std::string working = UniLib::CoercedToStructurallyValid(
        text.data(), static_cast<int32_t>(text.size()), '?');
    size_t pos = 0;
    for (const SentencePiece& p : pieces) {
      ASSERT_TRUE(p.second == 0 || p.second == 1);
      // A zero-length piece is allowed only as the sole piece, which is what an empty text yields.
      ASSERT_TRUE(p.first > 0 || pieces.size() == 1) << round;
      pos += p.first;
      ASSERT_LE(pos, text.size());
      // Checked against working, not text: a lone continuation byte in text is a bad byte that
      // becomes '?' there, so cutting beside it is allowed.
      ASSERT_FALSE(pos < working.size() &&
                   (static_cast<unsigned char>(working[pos]) & 0xC0) == 0x80)
          << "cut inside a character in round " << round;
    }
    // The pieces must add up to the whole input, so no byte is dropped or counted twice.
    ASSERT_EQ(pos, text.size()) << "round " << round;
    // Bad bytes split exactly as "?" would.
    std::vector<SentencePiece> coerced_pieces;
    ComputeSentencePieces(working, language, &coerced_pieces);
    // Equal piece lists show that each bad byte is split exactly as a '?' in its place would be.
    ASSERT_EQ(pieces, coerced_pieces) << "round " << round;
    std::vector<absl::string_view> sentences;
    SplitIntoSentences(text, language, &sentences);
    for (absl::string_view s : sentences) {
      // Each sentence view must lie inside text's own buffer; a view into a copy would fail these
      // pointer checks.
      ASSERT_GE(s.data(), text.data());
      ASSERT_LE(s.data() + s.size(), text.data() + text.size());
    }
  }
}

TEST(SentenceSplitterDeathTest, NullOutputIsFatal) {
  // A null output vector ends the process, and the pattern matches the message of that check.
  EXPECT_DEATH(SplitIntoSentences("a", i18n::languages::ENGLISH, nullptr),
               "'output' Must be non-null");
}

}  // namespace
}  // namespace translating
