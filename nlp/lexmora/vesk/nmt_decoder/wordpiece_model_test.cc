/*
 * Tests the model message and WordpieceSymbolModel. The fixture writer turns a WordPieceModelParts
 * into bytes, first to check which byte streams parse, which values survive and what re-serializes
 * unchanged. Then the Letters, Load and Encode helpers build small models to check merge order,
 * limits, exceptions, unit splitting, logging and symbol listing. Last come the validating load's
 * rejections and the process-ending checks of the compiled-in form.
 */
#include "nlp/lexmora/vesk/nmt_decoder/wordpiece_model.h"

#include <limits>
#include <string>
#include <vector>

#include "base/vlog_is_on.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/lexmora/vesk/nmt_decoder/testing/wordpiece_model_writer.h"
#include "nlp/lexmora/vesk/nmt_decoder/wordpiece_model.pb.h"
#include "platform/android/testing/log_capture.h"

namespace {

using ::morva_nmt::fixtures::AddMerge;
using ::morva_nmt::fixtures::AddSymbol;
using ::morva_nmt::fixtures::AppendBytesField;
using ::morva_nmt::fixtures::AppendVarintField;
using ::morva_nmt::fixtures::SerializeWordPieceModel;
using ::morva_nmt::fixtures::WordPieceModelParts;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Pieces = std::vector<std::string>;

// ---- The message -----------------------------------------------------------

TEST(WordPieceModelMessageTest, RequiredFieldsDecideWhetherItParses) {
  nlp::WordPieceModelPB model;
  WordPieceModelParts minimal;
  // Default parts parse, so their defaults fill every required field; all tables are empty.
  ASSERT_TRUE(model.ParseFromString(SerializeWordPieceModel(minimal)));
  EXPECT_TRUE(model.string_symbol_map().empty());
  EXPECT_TRUE(model.symbol_set().empty());
  EXPECT_EQ(model.symbol_pairs_size(), 0);
  EXPECT_EQ(model.unit_separator(), "");

  WordPieceModelParts full;
  AddSymbol(&full, "a", 1);
  AddSymbol(&full, "b", 2);
  AddMerge(&full, "a", "b", 3);
  full.exceptions = {"x"};
  ASSERT_TRUE(model.ParseFromString(SerializeWordPieceModel(full)));
  full.unit_separator.reset();
  // Without a unit separator the bytes no longer parse.
  EXPECT_FALSE(model.ParseFromString(SerializeWordPieceModel(full)));
  full.unit_separator = "";
  // The separator is restored first, so only the missing reserved_int makes this parse fail.
  full.reserved_int.reset();
  EXPECT_FALSE(model.ParseFromString(SerializeWordPieceModel(full)));

  // A merge rule whose pair lacks its second id spoils the whole model.
  std::string pair;
  // A pair with only its first id (4), wrapped in a rule whose merged id is 5.
  AppendVarintField(1, 4, &pair);
  std::string rule;
  AppendBytesField(1, pair, &rule);
  AppendVarintField(2, 5, &rule);
  WordPieceModelParts broken_rule;
  // The hand-built rule goes in as raw trailing bytes, so the writer cannot fill in the missing
  // id.
  AppendBytesField(4, rule, &broken_rule.trailing_bytes);
  EXPECT_FALSE(model.ParseFromString(SerializeWordPieceModel(broken_rule)));
  // So does a symbol without its 64-bit value.
  std::string symbol;
  AppendBytesField(1, "a", &symbol);
  std::string entry;
  // A symbol entry for id 1 whose value holds only the text.
  AppendVarintField(1, 1, &entry);
  AppendBytesField(2, symbol, &entry);
  WordPieceModelParts broken_symbol;
  AppendBytesField(3, entry, &broken_symbol.trailing_bytes);
  EXPECT_FALSE(model.ParseFromString(SerializeWordPieceModel(broken_symbol)));
}

TEST(WordPieceModelMessageTest, ValuesRoundTripAndRepeatedKeysKeepTheLast) {
  WordPieceModelParts parts;
  parts.reserved_int = -7;  // ten bytes on the wire
  // Key "a" is repeated; the parsed map keeps the last id, -2.
  parts.units = {{"a", 1}, {"a", -2}};
  parts.symbols = {{-2, "a", -(int64_t{1} << 40)}};
  // Negative ids are kept in merge pairs too.
  parts.merges = {{-2, -2, 9}};
  nlp::WordPieceModelPB model;
  ASSERT_TRUE(model.ParseFromString(SerializeWordPieceModel(parts)));
  EXPECT_EQ(model.reserved_int(), -7);
  ASSERT_EQ(model.string_symbol_map().size(), 1u);
  EXPECT_EQ(model.string_symbol_map().at("a"), -2);
  EXPECT_EQ(model.symbol_set().at(-2).i64(), -(int64_t{1} << 40));
  EXPECT_EQ(model.symbol_pairs(0).i32i32_pair().i32_1(), -2);
}

TEST(WordPieceModelMessageTest, OpaqueEntriesAndUnknownFieldsSurviveByteForByte) {
  WordPieceModelParts parts;
  AddSymbol(&parts, "a", 1);
  // Entries that parse as no known message: a truncated varint, a group
  // start, a length running past the end.
  parts.opaque_entries = {std::string("\x08\xff", 2), std::string("\x0b\x00\x01", 3),
                          std::string("\x12\x7f", 2), ""};
  parts.unit_separator = "##";
  parts.exceptions = {"x"};
  parts.exception_regexes = {"y+"};
  // An unknown field 99 must survive parsing.
  AppendVarintField(99, 5, &parts.trailing_bytes);
  const std::string bytes = SerializeWordPieceModel(parts);
  nlp::WordPieceModelPB model;
  ASSERT_TRUE(model.ParseFromString(bytes));
  ASSERT_EQ(model.opaque_entries_size(), 4);
  EXPECT_EQ(model.opaque_entries(1), std::string("\x0b\x00\x01", 3));
  // Re-serializing gives exactly the input bytes, so the opaque entries and the unknown field are
  // kept byte for byte.
  EXPECT_EQ(model.SerializeAsString(), bytes);
}

// ---- The model ---------------------------------------------------------------

// Units a, b, x, y, z with ids 1 to 5.
WordPieceModelParts Letters() {
  WordPieceModelParts parts;
  int32_t id = 1;
  // Ids follow the list order: a=1, b=2, x=3, y=4, z=5.
  for (const char* letter : {"a", "b", "x", "y", "z"}) AddSymbol(&parts, letter, id++);
  return parts;
}

std::unique_ptr<WordpieceSymbolModel> Load(const WordPieceModelParts& parts) {
  auto model = std::make_unique<WordpieceSymbolModel>();
  std::string error;
  // Uses the validating load; a rejection fails the test with its reason, but the model is still
  // returned.
  EXPECT_TRUE(model->InitFromPbStr(SerializeWordPieceModel(parts), &error)) << error;
  return model;
}

Pieces Encode(const WordpieceSymbolModel& model, const std::string& word, int max_symbols = 0) {
  Pieces pieces;
  // EXPECT rather than ASSERT, so a failing word is named and its pieces are still compared.
  EXPECT_TRUE(model.EncodeSingle(word, &pieces, max_symbols)) << word;
  return pieces;
}

TEST(WordpieceSymbolModelTest, MergesBySmallestMergedIdWhateverTheRuleOrder) {
  struct Case {
    const char* name;
    std::vector<std::vector<std::string>> rules;  // left, right, merged id
    std::string word;
    int max_symbols;
    Pieces expected;
  };
  // Ids here are a=1 and b=2. "aaa" gives {1,1,1} → {9,1}, which is "aa","a". With limit 6, merged
  // id 7 is not below it and is skipped; with limit 8 it applies. In "aba", (1,2) and (2,1) both
  // give 7, and the strict < keeps the leftmost pair, (1,2), so the result is "ab","a". An id of
  // 2147483647 equals the loop's sentinel and never applies.
  const std::vector<Case> cases = {
      {"lower id first", {{"x", "y", "20"}, {"y", "z", "15"}}, "xyz", 0, {"x", "yz"}},
      {"rule order plays no part", {{"y", "z", "15"}, {"x", "y", "20"}}, "xyz", 0, {"x", "yz"}},
      {"both occurrences in one step, then the next rule",
       {{"a", "b", "7"}, {"ab", "ab", "8"}}, "abab", 0, {"abab"}},
      {"overlapping occurrences: leftmost first", {{"a", "a", "9"}}, "aaa", 0, {"aa", "a"}},
      {"rule at the limit is skipped", {{"a", "b", "7"}}, "ab", 6, {"a", "b"}},
      {"rule below the limit applies", {{"a", "b", "7"}}, "ab", 8, {"ab"}},
      {"no limit", {{"a", "b", "7"}}, "ab", 0, {"ab"}},
      {"largest id is never applied", {{"a", "b", "2147483647"}}, "ab", 0, {"a", "b"}},
      {"equal merged ids: leftmost pair", {{"a", "b", "7"}, {"b", "a", "7"}}, "aba", 0,
       {"ab", "a"}},
      {"empty word", {}, "", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WordPieceModelParts parts = Letters();
    // The merged id is the third string of each rule, read with stoi.
    for (const auto& rule : c.rules) AddMerge(&parts, rule[0], rule[1], std::stoi(rule[2]));
    auto model = Load(parts);
    EXPECT_EQ(Encode(*model, c.word, c.max_symbols), c.expected);
  }
}

TEST(WordpieceSymbolModelTest, ReplaceSymbolPairsMergesOnePassInPlace) {
  WordPieceModelParts parts = Letters();
  AddMerge(&parts, "a", "b", 7);
  AddMerge(&parts, "a", "a", 9);
  auto model = Load(parts);
  std::vector<int32_t> ids = {1, 2, 1, 2};
  // Both occurrences of (1,2) merge in one pass: {7,7}.
  EXPECT_TRUE(model->ReplaceSymbolPairs(&ids, {{1, 2}}));
  EXPECT_THAT(ids, ElementsAre(7, 7));
  ids = {1, 1, 1};
  EXPECT_TRUE(model->ReplaceSymbolPairs(&ids, {{1, 1}}));
  // After merging to 9, the pass compares (9,1), which is not in the set.
  EXPECT_THAT(ids, ElementsAre(9, 1));
  ids = {2, 1};
  // (2,1) is not in the set, so the call returns false and leaves the ids unchanged.
  EXPECT_FALSE(model->ReplaceSymbolPairs(&ids, {{1, 2}}));
  EXPECT_THAT(ids, ElementsAre(2, 1));
}

TEST(WordpieceSymbolModelTest, ExceptionsAreNeverCut) {
  WordPieceModelParts parts = Letters();
  AddMerge(&parts, "a", "b", 7);
  parts.exceptions = {"ab"};
  // "(unclosed" does not compile; "ba" must match the whole word; "xa.*" matches "xabz" whole.
  parts.exception_regexes = {"(unclosed", "ba", "xa.*"};
  auto model = Load(parts);
  std::vector<int32_t> ids;
  ASSERT_TRUE(model->EncodeToIds("ab", &ids, 0));
  EXPECT_THAT(ids, ElementsAre(-1));
  EXPECT_EQ(Encode(*model, "ab"), Pieces{"ab"});
  // Patterns match whole words only; a broken pattern matches nothing.
  EXPECT_EQ(Encode(*model, "bax"), (Pieces{"b", "a", "x"}));
  EXPECT_EQ(Encode(*model, "ba"), Pieces{"ba"});
  EXPECT_EQ(Encode(*model, "xabz"), Pieces{"xabz"});
  EXPECT_FALSE(model->IsException("(unclosed"));
  // An exception word needs no known unit.
  parts.exceptions = {"\xC3\xA9t\xC3\xA9"};
  EXPECT_EQ(Encode(*Load(parts), "\xC3\xA9t\xC3\xA9"), Pieces{"\xC3\xA9t\xC3\xA9"});
}

TEST(WordpieceSymbolModelTest, UnitSeparatorCutsIntoUnitsEmptyOnesIncluded) {
  WordPieceModelParts parts = Letters();
  parts.unit_separator = "##";
  auto model = Load(parts);
  Pieces units;
  // The two "##" separators leave an empty unit between x and y.
  model->SplitIntoUnits("x####y", &units);
  EXPECT_EQ(units, (Pieces{"x", "", "y"}));
  std::vector<int32_t> ids;
  // The empty unit has no id, so encoding fails until "" is added as id 6.
  EXPECT_FALSE(model->EncodeToIds("x####y", &ids, 0));
  AddSymbol(&parts, "", 6);
  EXPECT_EQ(Encode(*Load(parts), "x####y"), (Pieces{"x", "", "y"}));

  // Without a separator a word is cut per character; bad bytes become blanks.
  model = Load(Letters());
  // Without a separator, the invalid byte \xFF comes out as a one-space unit.
  model->SplitIntoUnits("a\xC3\xA9\xFF", &units);
  EXPECT_EQ(units, (Pieces{"a", "\xC3\xA9", " "}));
}

TEST(WordpieceSymbolModelTest, UnitWithoutIdFailsTheWordAndNamesTheCharacter) {
  auto model = Load(Letters());
  // Captures log lines so that each message can be counted.
  platform::ScopedAndroidLogCapture log;
  std::vector<int32_t> ids;
  EXPECT_FALSE(model->EncodeToIds("a\xC3\xA9z", &ids, 0));
  // The failing unit is named by its first code point.
  EXPECT_EQ(log.CountContaining("U+00E9"), 1);
  EXPECT_EQ(log.CountContaining("not in symbolset"), 1);
  // EncodeToIds adds its own line after the one from LettersToIds.
  EXPECT_EQ(log.CountContaining("cannot encode a basic input symbol from input 'a\xC3\xA9z', "
                                "see previous errors"),
            1);
  Pieces pieces = {"stale"};
  // A failing EncodeSingle must return false even when *output already holds pieces.
  EXPECT_FALSE(model->EncodeSingle("ab\xC3\xA9", &pieces, 0));
  // The model stays usable.
  EXPECT_EQ(Encode(*model, "ab"), (Pieces{"a", "b"}));
}

TEST(WordpieceSymbolModelTest, SymbolListing) {
  WordPieceModelParts parts;
  parts.units = {{"a", 1}};
  // The 64-bit value 42 is listed next to its text.
  parts.symbols = {{1, "a", 42}};
  auto model = Load(parts);
  std::vector<std::pair<std::string, int64_t>> symbols;
  ASSERT_TRUE(model->GetSymbols(&symbols));
  EXPECT_THAT(symbols, ElementsAre(std::make_pair(std::string("a"), int64_t{42})));

  // An empty model gives false and clears the stale entry.
  model = Load(WordPieceModelParts());
  Pieces texts = {"stale"};
  EXPECT_FALSE(model->GetSymbols(&texts));
  EXPECT_TRUE(texts.empty());
}

TEST(WordpieceSymbolModelTest, TraceNamesIdsWithoutSymbolText) {
  WordPieceModelParts parts = Letters();
  AddMerge(&parts, "a", "b", 7);
  auto model = Load(parts);
  // Turns on the trace for this module, then turns it off again before the counts are checked.
  base::SetVLOGLevel("wordpiece_model", 1);
  platform::ScopedAndroidLogCapture log;
  EXPECT_EQ(Encode(*model, "ab"), Pieces{"ab"});
  base::SetVLOGLevel("wordpiece_model", 0);
  EXPECT_EQ(log.CountContaining("replacing pair ('a', 'b') with 'ab'"), 1);
}

// ---- Loading models read from files -----------------------------------------

TEST(WordpieceSymbolModelTest, ValidatingLoadRejectsWhatWouldFailLater) {
  struct Case {
    const char* name;
    WordPieceModelParts parts;
    const char* reason;
  };
  WordPieceModelParts twice_rule = Letters();
  AddMerge(&twice_rule, "a", "b", 7);
  // Same pair (1,2) as the AddMerge above, with a different merged id.
  twice_rule.merges.push_back({1, 2, 8});
  WordPieceModelParts twice_exception = Letters();
  twice_exception.exceptions = {"ab", "ab"};
  WordPieceModelParts unit_without_symbol = Letters();
  // Unit c points at id 40, which has no symbol.
  unit_without_symbol.units.emplace_back("c", 40);
  WordPieceModelParts merge_without_symbol = Letters();
  // The merge result 41 has no symbol.
  merge_without_symbol.merges.push_back({1, 2, 41});
  WordPieceModelParts no_separator = Letters();
  // A missing required field fails the parse step.
  no_separator.unit_separator.reset();
  const std::vector<Case> cases = {
      {"repeated merge rule", twice_rule, "merge rule (1, 2) listed twice"},
      {"repeated exception", twice_exception, "exception 'ab' listed twice"},
      {"unit id without symbol", unit_without_symbol, "has id 40, which has no symbol"},
      {"merged id without symbol", merge_without_symbol, "gives id 41, which has no symbol"},
      {"missing required field", no_separator, "do not parse"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WordpieceSymbolModel model;
    std::string error;
    platform::ScopedAndroidLogCapture log;
    EXPECT_FALSE(model.InitFromPbStr(SerializeWordPieceModel(c.parts), &error));
    EXPECT_THAT(error, HasSubstr(c.reason));
    // LoadFailed logs each reason exactly once.
    EXPECT_EQ(log.CountContaining(c.reason), 1);
  }
  // A rule that can never apply may name an id without symbol; rules may
  // name ids no unit produces.
  WordPieceModelParts harmless = Letters();
  // A merged id equal to the sentinel never applies, so it needs no symbol.
  harmless.merges.push_back({1, 2, std::numeric_limits<int32_t>::max()});
  // Ids 70 and 71 belong to no unit, but merged id 3 has a symbol, so the load still succeeds.
  harmless.merges.push_back({70, 71, 3});
  Load(harmless);
}

TEST(WordpieceSymbolModelDeathTest, CompiledInFormEndsTheProcessOnBadModels) {
  WordpieceSymbolModel model;
  // Two bytes that do not parse end the process at the parse CHECK.
  EXPECT_DEATH(model.InitFromPbStr(std::string("\x0a\xff", 2)),
               "model.ParseFromString\\(model_pb_str\\)");
  WordPieceModelParts twice = Letters();
  twice.exceptions = {"ab", "ab"};
  // The compiled-in form ends the process on a repeated exception.
  EXPECT_DEATH(model.InitFromPbStr(SerializeWordPieceModel(twice)),
               "exceptions_.emplace\\(e\\).second");
  std::vector<int32_t> ids;
  // A negative max_symbols is fatal in every form.
  EXPECT_DEATH(model.EncodeToIds("a", &ids, -1), "max_symbols >= 0 necessary");
}

}  // namespace
