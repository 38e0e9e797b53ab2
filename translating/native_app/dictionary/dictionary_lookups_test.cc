// Dictionary lookups on a small writer-made en -> de dictionary.
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "base/vlog_is_on.h"
#include "translating/native_app/dictionary/diagnostics.h"
#include "translating/native_app/dictionary/dict_segments.h"
#include "translating/native_app/dictionary/lexicon_items.h"
#include "translating/native_app/dictionary/list_entries.h"
#include "translating/native_app/dictionary/nearby_lookup.h"
#include "translating/native_app/dictionary/phrase_table.h"
#include "translating/native_app/dictionary/segment_fields.h"
#include "translating/native_app/dictionary/testing/segment_payload_writer.h"
#include "translating/native_app/dictionary/transliteration.h"
#include "translating/native_app/dictionary/word_text.h"

namespace translating::native_app::mergeddict {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::Pair;
using fixtures::BitBlock;
using fixtures::Field;
using fixtures::MakeEntry;
using fixtures::SegmentSpec;

// These field widths are shared by every bit list in the fixture. W0 holds n-gram counts and word
// ids, W1 target words, W1 + W2 a packed entry, W3 deltas and W4 item markers. W1 + W2 is 32, the
// most EntryWidthFits accepts.
constexpr int kW0 = 10, kW1 = 16, kW2 = 16, kW3 = 8, kW4 = 4;
const uint32_t kWidths = fixtures::PackFieldWidths(kW0, kW1, kW2, kW3, kW4);

// SetUp builds one small dictionary: an encoding, source and target word lists, phrases, n-grams,
// a translates table, a transliteration and a C2C segment. It then collects them for direction 0,
// so every test starts from a validated DictSegments.
class DictionaryLookupsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    enc_ = fixtures::LatinEncoding({0xE9, 0xF8}, {{0xE9, 'e'}});
    enc_.t4[129] = 'o';  // ø sorts as o but is another letter
    AddSegment(kEncoding, 0, 0, fixtures::EncodingPayload(enc_));

    // Source ids start at 2, target ids at 100, phrases at 200, n-grams at 300 and
    // transliterations at 500. The ranges do not overlap, so an entry's id alone names exactly one
    // of them.
    src_ = fixtures::BuildWordList(Code({"hello", "good", "morning", "world", "the", "thank",
                                        "you", "run", "walk", "caf\xc3\xa9", "b\xc3\xb8t", "US",
                                        "us", "broken"}),
                                  2, &enc_);
    AddSegment(kSharedWordsLangA, 2, src_.nextnum, src_.payload);
    trg_ = fixtures::BuildWordList(
        Code({"hallo", "gut", "guten", "morgen", "welt", "danke", "sehr", "laufen", "rennen",
              "_pos_verb__", "_pos_unknown_pos_", "moin"}),
        100, &enc_);
    AddSegment(kSharedWordsLangB, 100, trg_.nextnum, trg_.payload);

    // Phrases 200-203.
    std::vector<BitBlock> phrases;
    // 200: three alternatives of 2, 2 and 1 words; deltas 2 (+3) and 5 (+6).
    phrases.push_back(Fixed(200, 0x305, {2, 5}, {{T("guten"), T("morgen")},
                                                 {T("guten"), T("morgen")}, {T("moin")}}));
    phrases.push_back(Fixed(201, 0x105, {}, {{T("danke"), T("sehr")}}));
    // 202: variable shape; the first item carries two labels behind its marker.
    std::vector<Field> items = {{5, kW4}, {T("laufen"), kW1}, {T("rennen"), kW1}, {0, kW1},
                                {T("_pos_verb__"), kW1}, {T("_pos_unknown_pos_"), kW1},
                                {0, kW3}, {1, kW4}, {T("rennen"), kW1}};
    uint32_t bits = 0;
    for (const Field& f : items) bits += f.second;
    phrases.push_back(BitBlock{202, bits, 0, {items}});
    // Phrase 203 has a fixed shape with no alternatives, so "US" gets no pair in BuildPhraseTable.
    phrases.push_back(BitBlock{203, 16, 0x3, {{{T("moin"), kW1}}}});  // A = 0
    // Every score code uses the same slope and base, so the tests' costs come out as the code
    // times 8. For example gut's code 10 gives 80 and morgen's code 5 gives 40.
    AddSegment(kPhrasesLangB, 200, 204,
               fixtures::BitListPayload(kWidths, phrases,
                                       fixtures::IntegerScoreTable({4, 4, 4, 4, 4, 4, 4, 4},
                                                                  {0, 0, 0, 0, 0, 0, 0, 0})));

    // N-grams 300-304: {M, own entry, continuations}.
    const uint32_t record_bits = kW0 + 32 + kW0 + 32;
    BitBlock ngrams{300, record_bits, 0, {}};
    // N-gram 300 is "good". Its own entry is gut at code 10, and after "morning" it continues to
    // phrase 200 at code 4.
    ngrams.items.push_back(Ngram(MakeEntry(T("gut"), 10), {{S("morning"), MakeEntry(200, 4)}}));
    // N-gram 301 is "the". Its own entry 0 means the word alone has no candidate; only the
    // continuation to welt counts.
    ngrams.items.push_back(Ngram(0, {{S("world"), MakeEntry(T("welt"), 6)}}));
    // Score code 511 marks a whole-sentence entry. The pair appears, with cost -999999, only when
    // "thank you" is the entire input.
    ngrams.items.push_back(Ngram(1, {{S("you"), MakeEntry(201, 511)}}));
    // N-gram 303 is "walk" and only forwards to phrase 202, so "Walk" reaches laufen rennen in
    // LexiconItems.
    ngrams.items.push_back(Ngram(MakeEntry(202, 3), {}));
    // The accented b-word maps to this n-gram. Its entry names 303, which is neither a phrase nor
    // a word, and produces the second diagnostic line checked below.
    ngrams.items.push_back(Ngram(MakeEntry(303, 2), {}));  // own entry names an n-gram
    AddSegment(kNgramsLangB, 300, 305, fixtures::BitListPayload(kWidths, {ngrams}, ""));

    // Each source word's translates entry holds an id and a score code. The accented cafe word
    // names 999, which no segment covers, and so exercises the failed-segment diagnostic.
    std::map<std::string, uint32_t> entries = {
        {"hello", MakeEntry(0, 2)},      {"good", MakeEntry(300, 0)},
        {"morning", MakeEntry(T("morgen"), 5)}, {"world", MakeEntry(1, 0)},
        {"the", MakeEntry(301, 0)},      {"thank", MakeEntry(302, 0)},
        {"you", MakeEntry(1, 0)},        {"run", MakeEntry(202, 1)},
        {"walk", MakeEntry(303, 0)},     {"caf\xc3\xa9", MakeEntry(999, 0)},
        {"b\xc3\xb8t", MakeEntry(304, 0)}, {"US", MakeEntry(203, 0)}};
    // The table is indexed by source id minus firstnum 2. Words missing from the map, such as "us"
    // and "broken", keep entry 0.
    std::vector<uint32_t> table(src_.nextnum - 2, 0);
    for (const auto& [word, entry] : entries) table[S(word) - 2] = entry;
    AddSegment(kTranslatesLangA, 2, src_.nextnum, fixtures::TranslatesPayload(kWidths, table));

    // Indexed by target id. Only gut and morgen get transliteration ids, 500 and 501, inside the
    // segment's range 500 to 502.
    std::vector<uint32_t> translit(trg_.nextnum, 0);
    translit[T("gut")] = 500;
    translit[T("morgen")] = 501;
    AddSegment(kTransliterationLangB, 500, 502,
               fixtures::BuildTransliteration({"GUT", "MORGEN"}, 500, translit).payload);
    // Every table start must lie inside the body, so the input tables hold
    // an entry too.
    AddSegment(kSegC2CLangA, 0, 0,
               fixtures::C2CPayload({{'l', 'L'}}, {{'L', 'l'}}, {}, {{1, 1}}));
    // With direction 0 the LangA types fall on the source side and the LangB types on the target
    // side.
    ASSERT_TRUE(CollectDictSegments(set_.entries(), 0, &dict_));
  }

  void AddSegment(uint16_t type, uint32_t first, uint32_t next, const std::string& payload) {
    SegmentSpec spec;
    spec.type = type;
    spec.firstnum = first;
    spec.nextnum = next;
    spec.payload = payload;
    set_.Add(spec);
  }
  std::vector<std::string> Code(const std::vector<std::string>& words) {
    std::vector<std::string> coded;
    for (const std::string& w : words) coded.push_back(fixtures::CodeLatin(enc_, w));
    return coded;
  }
  // at() throws for a word that is not in the list, so a typo fails the test instead of yielding a
  // wrong id.
  uint32_t S(const std::string& w) { return src_.ids.at(fixtures::CodeLatin(enc_, w)); }
  uint32_t T(const std::string& w) { return trg_.ids.at(fixtures::CodeLatin(enc_, w)); }

  // An n-gram record's fields: the continuation count in W0, the own entry in W1 + W2, then each
  // continuation's word id and entry.
  static std::vector<Field> Ngram(uint32_t own,
                                  const std::vector<std::pair<uint32_t, uint32_t>>& next) {
    std::vector<Field> f = {{static_cast<uint32_t>(next.size()), kW0}, {own, kW1 + kW2}};
    for (const auto& [id, entry] : next) {
      f.emplace_back(id, kW0);
      f.emplace_back(entry, kW1 + kW2);
    }
    return f;
  }
  // A fixed-shape phrase lists all deltas in W3 first, then every alternative's words in W1. The
  // block's bit length is the sum of the fields.
  static BitBlock Fixed(uint32_t id, uint32_t shape, const std::vector<uint32_t>& deltas,
                        const std::vector<std::vector<uint32_t>>& alternatives) {
    std::vector<Field> f;
    for (uint32_t d : deltas) f.emplace_back(d, kW3);
    for (const auto& alt : alternatives) {
      for (uint32_t w : alt) f.emplace_back(w, kW1);
    }
    uint32_t bits = 0;
    for (const Field& x : f) bits += x.second;
    return BitBlock{id, bits, shape, {f}};
  }

  // Converts source words into the int32 id sequence that BuildPhraseTable and AppendNextTrans
  // take.
  std::vector<int32_t> Ids(const std::vector<std::string>& words) {
    std::vector<int32_t> ids;
    for (const std::string& w : words) ids.push_back(static_cast<int32_t>(S(w)));
    return ids;
  }

  fixtures::EncodingSpec enc_;
  fixtures::SegmentSet set_;
  fixtures::WordListBuild src_, trg_;
  DictSegments dict_;
};

TEST_F(DictionaryLookupsTest, SourceTokensAllowCaseAndAccentVariants) {
  std::vector<std::string> internal;
  std::vector<int32_t> ids;
  // "cafe" finds the accented entry, but "bot" does not match the word with the other letter. "us"
  // and "Us" resolve to the exact-case entries. Unknown, too-long, empty and non-encodable tokens
  // give 0 and keep their text.
  LookupSourceTokens(dict_,
                     {"Hello", "HELLO", "cafe", "bot", "us", "Us", "xyz", "brokenwordlonger", "",
                      "h\xe2\x82\xac"},
                     &internal, &ids);
  EXPECT_THAT(internal, ElementsAre("hello", "hello", "caf\xc3\xa9", "bot", "us", "US", "xyz",
                                    "brokenwordlonger", "", "h\xe2\x82\xac"));
  EXPECT_THAT(ids, ElementsAre(S("hello"), S("hello"), S("caf\xc3\xa9"), 0, S("us"), S("US"), 0,
                               0, 0, 0));
  // Target lookup ignores case but needs the whole word, so a longer word with the same start
  // gives 0.
  EXPECT_EQ(LookupTargetWordId(dict_, "Morgen"), T("morgen"));
  EXPECT_EQ(LookupTargetWordId(dict_, "morgenrot"), 0u);
}

TEST_F(DictionaryLookupsTest, NearbyDifferenceFlags) {
  const Encoding& enc = dict_.src_encoding;
  // The result is bit flags: 1 for case after the first letter, 2 for the first letter's case, 4
  // for an accent and 8 for another letter. HELLO sets both case bits, giving 3.
  auto diff = [&](const std::string& a, const std::string& b) {
    const std::string ca = fixtures::CodeLatin(enc_, a), cb = fixtures::CodeLatin(enc_, b);
    return NearbyDifference(enc, reinterpret_cast<const uint8_t*>(ca.data()),
                            reinterpret_cast<const uint8_t*>(cb.data()), ca.size());
  };
  EXPECT_EQ(diff("hello", "hello"), 0);
  EXPECT_EQ(diff("Hello", "hello"), 2);
  EXPECT_EQ(diff("hEllo", "hello"), 1);
  EXPECT_EQ(diff("HELLO", "hello"), 3);
  EXPECT_EQ(diff("cafe", "caf\xc3\xa9"), 4);
  EXPECT_EQ(diff("bot", "b\xc3\xb8t"), 8);
}

TEST_F(DictionaryLookupsTest, BadBlockWidthIsReportedOnStderr) {
  fixtures::ListLayout layout;
  layout.blocks = {{2, 0, 16, 7}};
  layout.end_bit_offset = 32;
  layout.area = "abcd";
  SegmentSpec spec;
  spec.type = kSharedWordsLangA;
  spec.firstnum = 2;
  spec.nextnum = 4;
  spec.payload = fixtures::ListPayload(layout);
  const SegmentEntry list = set_.Add(spec);
  std::ostringstream diagnostics;
  ScopedDiagnosticStream to(&diagnostics);
  // The unusable block makes the lookup return 0 and write one line to the installed stream. The
  // stream captures it without touching the process's standard error.
  EXPECT_EQ(LookupEncodedNearby("c", list, dict_.src_encoding), 0u);
  EXPECT_EQ(diagnostics.str(),
            "LookupEncodedNearby FAIL. length = 1, sidetable entry[0] = 2 0 16 7\n");
  // Zero bits per word ends the lookup instead of dividing by zero.
  layout.blocks = {{2, 0, 0, 0}};
  spec.payload = fixtures::ListPayload(layout);
  EXPECT_EQ(LookupEncodedNearby("c", set_.Add(spec), dict_.src_encoding), 0u);
}

TEST_F(DictionaryLookupsTest, TwoByteCodingMatchesOnlyExactly) {
  const fixtures::EncodingSpec two = fixtures::TwoByteEncoding({0x00});
  SegmentSpec enc_spec;
  enc_spec.type = kEncoding;
  enc_spec.payload = fixtures::EncodingPayload(two);
  const Encoding enc = Encoding::FromSegment(set_.Add(enc_spec));
  const std::string ab("\x01" "a" "\x01" "b", 4), a_b("\x01" "A" "\x01" "b", 4);
  const fixtures::WordListBuild list = fixtures::BuildWordList({ab, a_b}, 2, nullptr);
  SegmentSpec spec;
  spec.type = kSharedWordsLangA;
  spec.firstnum = 2;
  spec.nextnum = list.nextnum;
  spec.payload = list.payload;
  const SegmentEntry seg = set_.Add(spec);
  // A two-byte coding matches only byte for byte. Both stored words are found, but a variant that
  // differs only in case gives 0.
  EXPECT_EQ(LookupEncodedNearby(ab, seg, enc), list.ids.at(ab));
  EXPECT_EQ(LookupEncodedNearby(a_b, seg, enc), list.ids.at(a_b));
  EXPECT_EQ(LookupEncodedNearby(std::string("\x01" "B" "\x01" "b", 4), seg, enc), 0u);
}

TEST_F(DictionaryLookupsTest, NgramContinuationsAndFirstCostWins) {
  // Phrase 200's deltas accumulate. The second alternative costs 32 + 3 = 35 and is dropped as a
  // repeat; the third costs 35 + 6 = 41.
  const PhraseTable table = BuildPhraseTable(dict_, Ids({"good", "morning", "world"}));
  // Costs are the score codes (slope 4, base 0): gut 10*8, phrase 200 4*8
  // then +3 and +6; the repeated alternative keeps the first cost.
  EXPECT_THAT(table, ElementsAre(Pair("good", ElementsAre(Pair("gut", 80.0f))),
                                 Pair("good morning", ElementsAre(Pair("guten morgen", 32.0f),
                                                                  Pair("moin", 41.0f))),
                                 Pair("morning", ElementsAre(Pair("morgen", 40.0f)))));
  // No own entry: no single-word candidate, the continuation still counts.
  EXPECT_THAT(BuildPhraseTable(dict_, Ids({"the", "world"})),
              ElementsAre(Pair("the world", ElementsAre(Pair("welt", 48.0f)))));
  // A translation to nothing has an empty target.
  EXPECT_THAT(BuildPhraseTable(dict_, Ids({"hello"})),
              ElementsAre(Pair("hello", ElementsAre(Pair("", 16.0f)))));
  // Variable-shape entry; fixed shape with no alternatives lists nothing.
  EXPECT_THAT(BuildPhraseTable(dict_, Ids({"run", "US"})),
              ElementsAre(Pair("run", ElementsAre(Pair("laufen rennen", 8.0f),
                                                  Pair("rennen", 9.0f)))));
}

TEST_F(DictionaryLookupsTest, SelfContinuingNgramFollowsAChainAsLongAsTheText) {
  // N-gram 600 continues into itself on "us", and "us" starts at 600: the
  // chain is as long as the text and must not grow the stack with it.
  DictSegments state = dict_;
  SegmentSpec ngram_spec;
  ngram_spec.type = kNgramsLangB;
  ngram_spec.firstnum = 600;
  ngram_spec.nextnum = 601;
  ngram_spec.payload = fixtures::BitListPayload(
      kWidths,
      {BitBlock{600, kW0 + 32 + kW0 + 32, 0, {Ngram(0, {{S("us"), MakeEntry(600, 0)}})}}}, "");
  state.trg_word_lists.push_back(set_.Add(ngram_spec));
  SegmentSpec translates_spec;
  translates_spec.type = kTranslatesLangA;
  translates_spec.firstnum = S("us");
  translates_spec.nextnum = S("us") + 1;
  translates_spec.payload = fixtures::TranslatesPayload(kWidths, {MakeEntry(600, 0)});
  // Placed at the front of the translates list, ahead of the fixture's segment, whose entry for
  // "us" is 0.
  state.translates.insert(state.translates.begin(), set_.Add(translates_spec));

  // A million identical ids. A walk that recursed once per link would need a million frames; the
  // call must finish and add no records.
  const std::vector<int32_t> ids(1000000, static_cast<int32_t>(S("us")));
  std::vector<int32_t> records;
  EXPECT_TRUE(AppendNextTrans(state, ids, 0, 0, 1, TranslatesEntry(state, ids[0]), &records));
  EXPECT_TRUE(records.empty());
}

TEST_F(DictionaryLookupsTest, AddedPairsAreTracedAtVerboseLevel2) {
  // Verbose level 2 for phrase_table logs each added pair to standard error, which is captured
  // here. The level is reset right after, so later tests run quietly.
  base::SetVLOGLevel("phrase_table", 2);
  ::testing::internal::CaptureStderr();
  BuildPhraseTable(dict_, Ids({"good", "morning"}));
  const std::string log = ::testing::internal::GetCapturedStderr();
  base::SetVLOGLevel("phrase_table", 0);
  // The bracket gives the span's first word index and its word count, followed by the source text,
  // the cost and the target.
  EXPECT_THAT(log, HasSubstr("phrases[0,2] good morning => c32.000000 guten morgen"));
  EXPECT_THAT(log, HasSubstr("phrases[1,1] morning => c40.000000 morgen"));
  // The repeated pair with its later cost is not added, so not traced.
  EXPECT_THAT(log, Not(HasSubstr("c35.000000")));
}

TEST_F(DictionaryLookupsTest, InconsistentDataIsReportedOnTheDiagnosticStream) {
  std::ostringstream diagnostics;
  ScopedDiagnosticStream to(&diagnostics);
  // Two faults in one build: 999 lies in no segment, and n-gram 304's entry names n-gram 303. Both
  // are reported, and only morning keeps a pair.
  const PhraseTable table =
      BuildPhraseTable(dict_, Ids({"caf\xc3\xa9", "b\xc3\xb8t", "morning"}));
  EXPECT_EQ(diagnostics.str(),
            "AppendNextTrans FindContainingSegment(t999) failed\n"
            "  Error: AppendTerminalTarg not phrase, not word 16.303\n");
  EXPECT_THAT(table, ElementsAre(Pair("morning", ElementsAre(Pair("morgen", 40.0f)))));
}

TEST_F(DictionaryLookupsTest, WholeSentenceEntries) {
  // With a third word the whole-sentence pair covers only part of the input, so it is left out.
  EXPECT_THAT(BuildPhraseTable(dict_, Ids({"thank", "you"})),
              ElementsAre(Pair("thank you", ElementsAre(Pair("danke sehr", -999999.0f)))));
  EXPECT_TRUE(BuildPhraseTable(dict_, Ids({"thank", "you", "morning"})).count("thank you") == 0);
  std::string output = "untouched";
  // Spaces and tabs both separate words. Output is written only on success and otherwise stays as
  // it was.
  EXPECT_TRUE(LookupDictionarySTT(dict_, "thank \t you", &output));
  EXPECT_EQ(output, "danke sehr");
  output = "untouched";
  EXPECT_FALSE(LookupDictionarySTT(dict_, "thank you morning", &output));
  EXPECT_FALSE(LookupDictionarySTT(dict_, "thank", &output));
  EXPECT_FALSE(LookupDictionarySTT(dict_, "morning", &output));
  EXPECT_EQ(output, "untouched");
}

TEST_F(DictionaryLookupsTest, Transliteration) {
  // Words are split at spaces and punctuation. Each word that has a transliteration contributes
  // it, others are dropped, and the results are joined by one space.
  EXPECT_EQ(TransliterateTranslation(dict_, "gut-morgen"), "GUT MORGEN");
  EXPECT_EQ(TransliterateTranslation(dict_, "welt, gut! xyz"), "GUT");
  EXPECT_EQ(TransliterateTranslation(dict_, "...  "), "");
  EXPECT_EQ(TransliterateTranslation(dict_, "gut's"), "");  // the apostrophe stays in the word
}

TEST_F(DictionaryLookupsTest, LexiconItems) {
  std::multimap<std::string, std::string> lexicon;
  // Phrase 202's first item carries the verb and unknown labels. The unknown label cleans to
  // empty, so the same translation is stored under "" and "verb".
  CollectLexiconItems(dict_, "run", false, &lexicon);
  EXPECT_THAT(lexicon, ElementsAre(Pair("", "laufen rennen"), Pair("verb", "laufen rennen")));
  lexicon.clear();
  // With true, the first letter of each translation is upper-cased, giving "Laufen".
  CollectLexiconItems(dict_, "Walk", true, &lexicon);  // through the n-gram's own entry
  EXPECT_THAT(lexicon, ElementsAre(Pair("", "Laufen rennen"), Pair("verb", "Laufen rennen")));
  lexicon.clear();
  // None of these words reaches a labelled phrase item, so the lexicon stays empty.
  for (const char* query : {"hello", "good", "xyz", "", "world"}) {
    CollectLexiconItems(dict_, query, false, &lexicon);
  }
  EXPECT_TRUE(lexicon.empty());
}

TEST(PhraseEntryTest, HostileShapesAndWidths) {
  fixtures::SegmentSet set;
  auto list = [&](uint32_t widths, const BitBlock& block) {
    SegmentSpec spec;
    spec.type = kPhrasesLangB;
    spec.firstnum = 2;
    spec.nextnum = 3;
    spec.payload = fixtures::BitListPayload(widths, {block}, std::string(32, '\0'));
    return set.Add(spec);
  };
  std::vector<PhraseAlternative> alternatives;
  // More than four alternatives in a fixed shape is invalid.
  EXPECT_FALSE(ReadPhraseEntry(list(kWidths, BitBlock{2, 8, 0x500, {{{1, 8}}}}), 2, 0,
                               &alternatives));
  // Zero-width items in a variable shape end the entry instead of looping.
  EXPECT_TRUE(ReadPhraseEntry(list(fixtures::PackFieldWidths(0, 0, 0, 0, 0),
                                   BitBlock{2, 0xFFFFFFF0u, 0, {}}),
                              2, 0, &alternatives));
  EXPECT_TRUE(alternatives.empty());
  // A word count far beyond the bits present reads the bits present (eight
  // 4-bit words in bits 31-62) and keeps two zeros for the rest.
  EXPECT_TRUE(ReadPhraseEntry(list(fixtures::PackFieldWidths(0, 4, 0, 0, 31),
                                   BitBlock{2, 64, 0, {{{0x7FFFFFFF, 31}, {5, 4}, {6, 4}}}}),
                              2, 7, &alternatives));
  ASSERT_EQ(alternatives.size(), 1u);
  // The score code given to ReadPhraseEntry is copied unchanged into the alternative.
  EXPECT_EQ(alternatives[0].score_code, 7);
  EXPECT_THAT(alternatives[0].words, ElementsAre(5, 6, 0, 0, 0, 0, 0, 0, 0, 0));
}

TEST(LexiconLabelTest, Cleaning) {
  // A _pos_ prefix is removed only when text follows it, trailing underscores always go, and the
  // unknown label becomes empty.
  const std::pair<std::string, std::string> cases[] = {
      {"_pos_unknown_pos_", ""}, {"_pos_noun_", "noun"}, {"_pos_verb___", "verb"},
      {"noun", "noun"},          {"___", ""},            {"_pos_", "_pos"},
      {"x_pos_", "x_pos"},       {"", ""}};
  for (const auto& [in, out] : cases) EXPECT_EQ(CleanLexiconLabel(in), out) << in;
}

TEST_F(DictionaryLookupsTest, WordTexts) {
  EXPECT_EQ(SourceWordText(dict_, S("caf\xc3\xa9")), "caf\xc3\xa9");
  // An id outside every target list yields the placeholder text instead of failing.
  EXPECT_EQ(TargetWordText(dict_, 100000), "-bogus-");
  // The case argument: 0 keeps the stored form, 1 upper-cases the first letter, 2 upper-cases
  // every letter.
  EXPECT_EQ(TargetWordTextCased(dict_, T("morgen"), 0), "morgen");
  EXPECT_EQ(TargetWordTextCased(dict_, T("morgen"), 1), "Morgen");
  EXPECT_EQ(TargetWordTextCased(dict_, T("morgen"), 2), "MORGEN");
}

TEST(DictSegmentsTest, SidesFollowTheDirection) {
  fixtures::SegmentSet set;
  SegmentSpec enc;
  enc.type = kEncoding;
  enc.payload = fixtures::EncodingPayload(fixtures::LatinEncoding());
  const SegmentEntry first = set.Add(enc);
  const SegmentEntry second = set.Add(enc);
  const fixtures::WordListBuild words = fixtures::BuildWordList({"a"}, 2, nullptr);
  // Two LangA and two LangB types. Flipping the direction swaps which of them count as source
  // side.
  for (uint16_t type : {kSharedWordsLangA, kTargetOnlyWordsLangB, kTranslatesLangA,
                        kTranslatesLangB}) {
    SegmentSpec spec;
    spec.type = type;
    spec.firstnum = 2;
    spec.nextnum = 3;
    spec.payload = type >= kTranslatesLangA ? fixtures::TranslatesPayload(0, {0}) : words.payload;
    set.Add(spec);
  }
  DictSegments d;
  ASSERT_TRUE(CollectDictSegments(set.entries(), 0, &d));
  EXPECT_EQ(d.src_word_lists.size(), 1u);
  EXPECT_EQ(SegmentTypeOf(d.src_word_lists[0]), kSharedWordsLangA);
  EXPECT_EQ(SegmentTypeOf(d.translates[0]), kTranslatesLangA);
  EXPECT_EQ(d.src_encoding.charactersize(), 1u);
  // The same rows with direction 1 take the LangB types as source and move the shared LangA word
  // list to the target side.
  ASSERT_TRUE(CollectDictSegments(set.entries(), 1, &d));
  EXPECT_EQ(SegmentTypeOf(d.src_word_lists[0]), kTargetOnlyWordsLangB);
  EXPECT_EQ(SegmentTypeOf(d.trg_word_lists[0]), kSharedWordsLangA);
  EXPECT_EQ(SegmentTypeOf(d.translates[0]), kTranslatesLangB);
  (void)first;
  (void)second;
}

TEST(DictSegmentsTest, SegmentsThatPointOutsideThemselvesFailTheCollection) {
  const fixtures::WordListBuild words = fixtures::BuildWordList({"a", "bc"}, 2, nullptr);
  std::string huge_count = words.payload;
  // Each copy of the valid payload gets one byte changed to break one bound: the block count, the
  // area offset, the end record, or the block order.
  huge_count[16] = '\x40';
  std::string area_past_end = words.payload;
  area_past_end[5] = '\x70';
  std::string words_past_end = words.payload;
  words_past_end[16 + 8 + 32 + 4] = '\x40';  // end record: bit 64, area holds 24
  std::string blocks_backwards = words.payload;
  blocks_backwards[16 + 8 + 4] = '\x10';  // block 0 starts behind block 1
  std::string bits_past_end = fixtures::TranslatesPayload(kWidths, {1, 2});
  bits_past_end[17] = '\x10';  // nbits 4096 + 64
  // Each case breaks one role's check. The cases include a translates entry of 20 + 13 = 33 bits,
  // a Phrases segment without its score table, a C2C body that CheckC2CSegment rejects and an
  // encoding that Encoding::FromSegment rejects.
  const struct {
    uint16_t type;
    std::string payload;
  } cases[] = {
      {kSharedWordsLangB, huge_count},
      {kSharedWordsLangB, area_past_end},
      {kSharedWordsLangB, words_past_end},
      {kSourceOnlyWordsLangA, blocks_backwards},
      {kTransliterationLangB, huge_count},
      {kTranslatesLangA, bits_past_end},
      {kTranslatesLangA, fixtures::TranslatesPayload(fixtures::PackFieldWidths(0, 20, 13, 0, 0), {1})},
      {kPhrasesLangB, fixtures::BitListPayload(kWidths, {}, "")},  // no score table
      {kNgramsLangB, huge_count},
      {kSegC2CLangA, fixtures::C2CPayload({}, {}, {}, {}) + std::string(16, '\0')},
      {kEncoding, std::string(100, '\0')},
  };
  // Each case is collected in a table of its own, so the failure can only come from that segment's
  // check.
  for (const auto& c : cases) {
    fixtures::SegmentSet set;
    SegmentSpec spec;
    spec.type = c.type;
    spec.firstnum = 2;
    spec.nextnum = 4;
    spec.payload = c.payload;
    set.Add(spec);
    DictSegments d;
    EXPECT_FALSE(CollectDictSegments(set.entries(), 0, &d)) << c.type;
  }
}

}  // namespace
}  // namespace translating::native_app::mergeddict
