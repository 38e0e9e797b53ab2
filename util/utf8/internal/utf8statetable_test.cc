/*
 * Tests the UTF-8 state-table scanner and replacer against hand-written cases, every code point,
 * random byte strings and a small hand-built table. The scan tests check the exit code and the
 * bytes consumed for the structurally valid and interchange valid scanners. The replace tests run
 * the lowercase, fold, fold-plus-kana and uppercase tables either straight through GenericReplace
 * or through LowercaseReplace and UppercaseReplace, and check the output, the change count and the
 * OffsetMap edit record as rendered by EditsText. HandMadeTable reaches a wide remap index and a
 * hand-back with nothing consumed, and the last test compares each table with the expected pairs
 * from the included data.
 */
#include "util/utf8/internal/utf8statetable.h"

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "absl/strings/escaping.h"
#include "absl/strings/str_cat.h"
#include "gtest/gtest.h"
#include "i18n/icu/offsetmap.h"
#include "i18n/icu/testing/offset_map_test_util.h"
#include "util/utf8/internal/testing/utf8_test_util.h"
#include "util/utf8/internal/unilib.h"
#include "util/utf8/proptables/utf8_tables.h"

namespace {

#include "util/utf8/proptables/unicode_12_1_expected.inc"

using utf8_testing::Utf8;

using offset_map_testing::EditsText;

// One scan expectation: the table to use, the input, the exit GenericScan must return and the byte
// count it must report as consumed.
struct ScanCase {
  const UTF8StateTable* table;
  std::string text;
  int exit;
  int32_t consumed;
};

// Stopping points are always the start of the offending character; for example, the last case
// consumes 2+1+2+1+3 = 9 bytes of complete characters and stops at the truncated three-byte lead.
// The 22-byte ASCII case has a long run before the refused byte, so the stop at 21 is checked
// after a stretch of plain bytes.
TEST(GenericScanTest, ExitsAndConsumption) {
  const UTF8StateTable* sv = &kUTF8StructurallyValidScanner;
  const UTF8StateTable* iv = &kUTF8InterchangeValidScanner;
  const std::vector<ScanCase> cases = {
      {sv, "", kExitDone, 0},
      {iv, "", kExitDone, 0},
      {sv, "\x41\xE4\xB8", kExitBadSequence, 1},
      {sv, "\xED\xA0\x80", kExitRefused, 0},
      {iv, "\xED\xA0\x80", kExitRefused, 0},
      {iv, "abcdefghij", kExitDone, 10},
      {iv, "abcdefghijklmnopqrstu\x0B", kExitRefused, 21},
      {sv, "abc\xC0\x80", kExitBadSequence, 3},
      {sv, "ab\xE0\x80\x80", kExitBadSequence, 2},  // overlong
      {sv, "\xF4\x90\x80\x80", kExitBadSequence, 0},  // above U+10FFFF
      {sv, "\xF0\x9F\x98\x80\x80", kExitBadSequence, 4},  // lone trail byte
      {sv, std::string("a\0b", 3), kExitDone, 3},
      {iv, std::string("a\0b", 3), kExitRefused, 1},
      {iv, "x\xC2\x85", kExitRefused, 1},       // U+0085
      {iv, "x\xEF\xB7\x90", kExitRefused, 1},   // U+FDD0
      {iv, "x\xEF\xB7\xAF", kExitRefused, 1},   // U+FDEF
      {iv, "x\xEF\xB7\xB0", kExitDone, 4},      // U+FDF0
      {iv, "x\xEF\xBF\xBE", kExitRefused, 1},   // U+FFFE
      {iv, "x\xF4\x8F\xBF\xBF", kExitRefused, 1},  // U+10FFFF
      {iv, "x\xF4\x8F\xBF\xBD", kExitDone, 5},  // U+10FFFD
      {iv, "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC\xE4\xB8", kExitBadSequence, 9},
  };
  for (const ScanCase& c : cases) {
    // Seeded with -1 so that a call that never writes the count cannot pass by chance.
    int32_t consumed = -1;
    EXPECT_EQ(c.exit, GenericScan(c.table, c.text.data(), c.text.size(), &consumed))
        << absl::CHexEscape(c.text);
    EXPECT_EQ(c.consumed, consumed) << absl::CHexEscape(c.text);
  }
}

// Walks every scalar value, with surrogates skipped because they cannot be encoded as well-formed
// UTF-8.
TEST(GenericScanTest, ScannersAgreeWithCodePointClassesEverywhere) {
  for (char32 cp = 0; cp <= 0x10FFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    // Padding with ASCII exercises both the fast test and the slow loop.
    const std::string s = "abcdefgh" + Utf8(cp) + "ijklmnop";
    int32_t consumed;
    ASSERT_EQ(kExitDone, GenericScan(&kUTF8StructurallyValidScanner, s.data(), s.size(),
                                     &consumed))
        << std::hex << cp;
    // The interchange scanner must accept a code point exactly when UniLib calls it interchange
    // valid, so both scanners are checked against one reference.
    const int e = GenericScan(&kUTF8InterchangeValidScanner, s.data(), s.size(), &consumed);
    ASSERT_EQ(UniLib::IsInterchangeValidCodepoint(cp), e == kExitDone) << std::hex << cp;
    if (e != kExitDone) {
      // A refusal must land on the code point itself, which starts after the 8-byte "abcdefgh"
      // prefix.
      ASSERT_EQ(8, consumed) << std::hex << cp;
    }
  }
}

TEST(GenericReplaceTest, FourthAsciiByteHandsBack) {
  char out[16];
  int32_t consumed, filled, changed;
  // Called directly, the lowercase table stops with kExitDoAgain after 3 bytes consumed and 3
  // written; LowercaseReplace below gets past that point and returns kExitDone with all 4 bytes
  // consumed.
  EXPECT_EQ(kExitDoAgain, GenericReplace(&kUTF8LowercaseTable, "abcd", 4, out, 16, false,
                                         &consumed, &filled, &changed, nullptr));
  EXPECT_EQ(3, consumed);
  EXPECT_EQ(3, filled);
  EXPECT_EQ(kExitDone, LowercaseReplace("abcd", 4, out, 16, &consumed, &filled, &changed,
                                        true, false, nullptr));
  EXPECT_EQ(4, consumed);
  EXPECT_EQ("abcd", std::string(out, filled));
}

// One replace expectation: the table number as noted, the input, the exact output, the expected
// chars_changed and the expected EditsText of the OffsetMap.
struct ReplaceCase {
  int table;  // 1 lower, 2 fold, 3 fold+kana, 4 upper
  std::string src;
  std::string want;
  int32_t changes;
  std::string edits;
};

TEST(GenericReplaceTest, MappingsCountsAndOffsetRecords) {
  const std::vector<ReplaceCase> cases = {
      {2, Utf8({0xFF21, 0xFF42, 0xFF43}), "abc", 3, "C1 D2 C1 D2 C1 D2"},
      {3, Utf8({0xFF76, 0xFF9E}), Utf8(0x30AC), 1, "C3 D3"},
      {3, Utf8({0xFF8A, 0xFF9F}), Utf8(0x30D1), 1, "C3 D3"},
      {3, Utf8({0xFF80, 0xFF9E}), Utf8(0x30C0), 1, "C3 D3"},
      {3, Utf8({0xFF73, 0xFF9E}), Utf8(0x30F4), 1, "C3 D3"},
      {3, Utf8({0xFF71, 0xFF9E}), Utf8({0x30A2, 0x3099}), 2, "C6"},
      {3, Utf8({0xFF76, 0xFF9F}), Utf8({0x30AB, 0x309A}), 2, "C6"},
      {3, Utf8({0xFF76, 0xFF9E, 0xFF77}), Utf8({0x30AC, 0x30AD}), 2, "C3 D3 C3"},
      {3, Utf8({0xFF61, 0xFF65}), Utf8({0xFF61, 0x30FB}), 1, "C6"},
      {2, Utf8({0xFF76, 0xFF9E}), Utf8({0xFF76, 0xFF9E}), 0, "C6"},
      {1, Utf8({0xFF21}), Utf8({0xFF41}), 1, "C3"},
      {1, "X" + Utf8(0x0130) + "Y", "x" "i" "y", 3, "C2 D1 C1"},
      {1, Utf8({0x023A, 'a'}), Utf8({0x2C65, 'a'}), 1, "C2 I1 C1"},
      {1, Utf8({0x1E9E}), Utf8({0x00DF}), 1, "C2 D1"},
      {1, Utf8({0x03A3, 0x03A3}), Utf8({0x03C3, 0x03C3}), 2, "C4"},
      {1, Utf8({0x10400}), Utf8({0x10428}), 1, "C4"},
      {1, Utf8({0x1E921}), Utf8({0x1E943}), 1, "C4"},
      {4, Utf8({0x00B5}), Utf8({0x039C}), 1, "C2"},
      {4, Utf8({0x0131}), "I", 1, "C1 D1"},
      {4, Utf8({0x017F, 'b'}), "SB", 2, "C1 D1 C1"},
      {4, Utf8({0x00DF, 0xFB00}), Utf8({0x00DF, 0xFB00}), 0, "C5"},
      {4, Utf8({0x1F80}), Utf8({0x1F88}), 1, "C3"},
      {4, Utf8({0x01C6}), Utf8({0x01C4}), 1, "C2"},
      {4, Utf8({0x2C65}), Utf8({0x023A}), 1, "C2 D1"},
  };
  // Slot 0 is empty so that ReplaceCase::table can index the array directly.
  const UTF8StateTable* tables[] = {nullptr, &kUTF8LowercaseTable, &kUTF8LowercaseFoldTable,
                                    &kUTF8LowercaseFoldKanaTable, &kUTF8UppercaseTable};
  for (const ReplaceCase& c : cases) {
    char out[64];
    int32_t consumed, filled, changed;
    OffsetMap map;
    int e;
    // Uppercasing goes straight through GenericReplace; the other kinds go through
    // LowercaseReplace, whose two flags select the plain (kind 1) or the kana (kind 3) table, and
    // otherwise the fold table.
    if (c.table == 4) {
      e = GenericReplace(tables[4], c.src.data(), c.src.size(), out, sizeof(out), false,
                         &consumed, &filled, &changed, &map);
    } else {
      e = LowercaseReplace(c.src.data(), c.src.size(), out, sizeof(out), &consumed, &filled,
                           &changed, c.table == 1, c.table == 3, &map);
    }
    const std::string where = absl::StrCat("table ", c.table, " ", absl::CHexEscape(c.src));
    EXPECT_EQ(kExitDone, e) << where;
    EXPECT_EQ(static_cast<int32_t>(c.src.size()), consumed) << where;
    EXPECT_EQ(c.want, std::string(out, filled)) << where;
    EXPECT_EQ(c.changes, changed) << where;
    EXPECT_EQ(c.edits, EditsText(map)) << where;
  }
}

// Each input begins with one valid two-byte character, so every table must consume and write
// exactly those 2 bytes and then stop at the bad sequence.
TEST(GenericReplaceTest, MalformedInputStopsAtTheOffendingCharacter) {
  struct Case {
    std::string src;
    int exit;
    int32_t consumed;
  };
  const std::vector<Case> cases = {
      {"\xC3\x89\xE4\xB8", kExitBadSequence, 2},  // truncated tail
      {"\xC3\x89\xC3\x41", kExitBadSequence, 2},   // lead without trail
      {"\xC3\x89\x80", kExitBadSequence, 2},       // lone trail
      {"\xC3\x89\xED\xA0\x80", kExitBadSequence, 2},  // surrogate
      {"\xC3\x89\xC0\xAF", kExitBadSequence, 2},   // overlong
      {"\xC3\x89\xF5\x80\x80\x80", kExitBadSequence, 2},
  };
  for (const Case& c : cases) {
    for (const UTF8StateTable* t : {&kUTF8LowercaseTable, &kUTF8LowercaseFoldKanaTable,
                                    &kUTF8UppercaseTable}) {
      char out[16];
      int32_t consumed, filled, changed;
      EXPECT_EQ(c.exit, GenericReplace(t, c.src.data(), c.src.size(), out, sizeof(out),
                                       false, &consumed, &filled, &changed, nullptr))
          << absl::CHexEscape(c.src);
      EXPECT_EQ(c.consumed, consumed) << absl::CHexEscape(c.src);
      EXPECT_EQ(c.consumed, filled) << absl::CHexEscape(c.src);
    }
  }
}

// On random bytes every replacing table stops exactly where the structurally
// valid prefix ends.
TEST(GenericReplaceTest, StopsWhereValidityEndsOnRandomBytes) {
  // A fixed seed keeps any failing input reproducible; the pool mixes ASCII, continuation bytes
  // and lead bytes so that short random strings often hold both valid and broken sequences.
  std::mt19937 rng(271828);
  const std::vector<uint8_t> pool = {0x00, 0x41, 0x5A, 0x61, 0x7F, 0x80, 0x8F, 0x90, 0x9F,
                                     0xA0, 0xBF, 0xC0, 0xC1, 0xC2, 0xC3, 0xC8, 0xDF, 0xE0,
                                     0xE1, 0xEC, 0xED, 0xEE, 0xEF, 0xF0, 0xF1, 0xF4, 0xF5,
                                     0xFF, 0xBC, 0xBD, 0xBE, 0xB1, 0xBA};
  char out[64];
  for (int round = 0; round < 100000; ++round) {
    // Lengths run from 0 to 15, so the 64-byte output buffer is never the reason a replacement
    // stops.
    std::string s(rng() % 16, '\0');
    for (char& c : s) c = static_cast<char>(pool[rng() % pool.size()]);
    // UniLib's span of the structurally valid prefix is the reference that every replacing table's
    // consumed count must match; the return codes are not checked.
    const int32_t valid = UniLib::SpanStructurallyValid(s.data(), s.size());
    int32_t consumed, filled, changed;
    for (int kind = 1; kind <= 3; ++kind) {
      LowercaseReplace(s.data(), s.size(), out, sizeof(out), &consumed, &filled, &changed,
                       kind == 1, kind == 3, nullptr);
      ASSERT_EQ(valid, consumed) << kind << " " << absl::CHexEscape(s);
    }
    UppercaseReplace(s.data(), s.size(), out, sizeof(out), &consumed, &filled, &changed);
    ASSERT_EQ(valid, consumed) << absl::CHexEscape(s);
  }
}

// Worked room check: "a" plus U+023A is 3 bytes. With 3 bytes of room, "a" is written, leaving 2
// bytes of room for 2 bytes of input, but U+2C65 needs 3, so the call stops after 1 byte; one
// extra byte of room lets it finish.
TEST(GenericReplaceTest, OutputRoom) {
  char out[8];
  int32_t consumed, filled, changed;
  // Smaller than the input: refused at once.
  EXPECT_EQ(kExitNoRoom, GenericReplace(&kUTF8LowercaseTable, "AB", 2, out, 1, false,
                                        &consumed, &filled, &changed, nullptr));
  EXPECT_EQ(0, consumed);
  // As long as the input suffices unless a character grows.
  const std::string grow = "a" + Utf8(0x023A);
  EXPECT_EQ(kExitNoRoom, LowercaseReplace(grow.data(), grow.size(), out, grow.size(),
                                          &consumed, &filled, &changed, true, false,
                                          nullptr));
  EXPECT_EQ(1, consumed);
  EXPECT_EQ(1, filled);
  EXPECT_EQ(kExitDone, LowercaseReplace(grow.data(), grow.size(), out, grow.size() + 1,
                                        &consumed, &filled, &changed, true, false, nullptr));
  EXPECT_EQ(Utf8({'a', 0x2C65}), std::string(out, filled));
}

// "Hello WORLD!" has 6 uppercase letters, hence 6 changes. The second input stops at the 0xC3 byte
// after 2 bytes with 8 bytes still left, which is 4 or more, so the result is kExitDoAgain rather
// than kExitDone.
TEST(AsciiLowercaseSpanTest, StopsAtNonAsciiAndCounts) {
  char out[32];
  int32_t consumed, filled, changed;
  EXPECT_EQ(kExitDone, AsciiLowercaseSpan("Hello WORLD!", 12, out, 32, &consumed, &filled,
                                          &changed));
  EXPECT_EQ("hello world!", std::string(out, filled));
  EXPECT_EQ(6, changed);
  EXPECT_EQ(kExitDoAgain, AsciiLowercaseSpan("AB\xC3\x89QRSTU", 10, out, 32, &consumed,
                                             &filled, &changed));
  EXPECT_EQ(2, consumed);
  EXPECT_EQ(kExitNoRoom, AsciiLowercaseSpan("AB", 2, out, 1, &consumed, &filled, &changed));
}

// A hand-made table (256-entry rows) for exits the generated tables do not
// use: a wide remap index and a hand-back before anything was consumed.
class HandMadeTable {
 public:
  // All three rows default to kExitBadSequence. Since row_shift is 8 and the initial row is at 0,
  // state 1 is the row at 0 + (1 << 8) = 256. The wide index 0x0100 = 256 selects the 4-byte remap
  // entry at 4 * 256, which is why remap_ holds 4 * 257 bytes.
  HandMadeTable() : entries_(3 * 256, kExitBadSequence), remap_(4 * 257, 0) {
    entries_['a'] = kExitDoAgain;
    entries_['c'] = 1;                 // row 1 at 256
    entries_[256 + 'b'] = kExitRefused;
    entries_['d'] = kExitRemapWide;    // index 0x0100: low at +R, high at +2R
    entries_[256 + 'd'] = 0x00;
    entries_[512 + 'd'] = 0x01;
    const uint8_t wide_entry[4] = {1, 2, 0, 0};  // take back 1, write "WW"
    std::copy(wide_entry, wide_entry + 4, remap_.begin() + 4 * 256);
    // fast_flags reuses entries_: every byte of the initial row is nonzero, so every byte leaves
    // the fast path at once.
    table_ = {0, 256, static_cast<uint32_t>(entries_.size()), 1, 8, 1, 0, 0,
              entries_.data(), remap_.data(), reinterpret_cast<const uint8_t*>("WW"),
              entries_.data()};
  }
  // The descriptor points into this object's own vectors, so the pointer is only usable while the
  // HandMadeTable is alive.
  const UTF8StateTable* get() const { return &table_; }

 private:
  std::vector<uint8_t> entries_;
  std::vector<uint8_t> remap_;
  UTF8StateTable table_;
};

TEST(GenericReplaceTest, HandMadeExits) {
  HandMadeTable t;
  char out[8];
  int32_t consumed, filled, changed;
  OffsetMap map;
  EXPECT_EQ(kExitDone, GenericReplace(t.get(), "d", 1, out, sizeof(out), false, &consumed,
                                      &filled, &changed, &map));
  EXPECT_EQ("WW", std::string(out, filled));
  // One source byte becomes two output bytes, recorded as one copied byte plus one inserted byte.
  EXPECT_EQ("C1 I1", EditsText(map));
  // Refused in a non-initial state: the partial character is taken back too.
  EXPECT_EQ(kExitRefused, GenericReplace(t.get(), "dcb", 3, out, sizeof(out), false,
                                         &consumed, &filled, &changed, nullptr));
  // After "d" is written as "WW", "c" enters row 1 and "b" is refused there; the consumed count
  // goes back to 1, before "c", while the 2 bytes already written stay.
  EXPECT_EQ(1, consumed);
  EXPECT_EQ(2, filled);
}

TEST(GenericReplaceDeathTest, HandBackWithoutProgressIsFatal) {
  HandMadeTable t;
  char out[8];
  int32_t consumed, filled, changed;
  // "a" hands back with kExitDoAgain before any byte is consumed, and GenericReplace aborts rather
  // than loop.
  EXPECT_DEATH(GenericReplace(t.get(), "a", 1, out, sizeof(out), false, &consumed, &filled,
                              &changed, nullptr),
               "Internal error: GenericReplace source pointer did not advance.");
}

// Every code point through every replacing table, against the source data.
TEST(CaseTablesTest, EveryCodePointMapsAsTheSourceDataSays) {
  struct Table {
    const char* name;
    int kind;
    const char32_t (*pairs)[2];
    size_t count;
  };
  const Table tables[] = {
      {"lower", 1, kExpectedLower, sizeof(kExpectedLower) / sizeof(kExpectedLower[0])},
      {"fold", 2, kExpectedFold, sizeof(kExpectedFold) / sizeof(kExpectedFold[0])},
      {"kana", 3, kExpectedFoldKana, sizeof(kExpectedFoldKana) / sizeof(kExpectedFoldKana[0])},
      {"upper", 4, kExpectedUpper, sizeof(kExpectedUpper) / sizeof(kExpectedUpper[0])},
  };
  EXPECT_EQ(1390u, tables[0].count);
  for (const Table& t : tables) {
    std::map<char32, char32> expected;
    // If a source appears twice, the later pair overwrites the earlier one in the map.
    for (size_t i = 0; i < t.count; ++i) expected[t.pairs[i][0]] = t.pairs[i][1];
    int mismatches = 0;
    int32_t total_changed = 0;
    for (char32 cp = 0; cp <= 0x10FFFF; ++cp) {
      if (cp >= 0xD800 && cp <= 0xDFFF) continue;
      const std::string src = Utf8(cp);
      char out[8];
      int32_t consumed, filled, changed;
      int e;
      if (t.kind == 4) {
        e = UppercaseReplace(src.data(), src.size(), out, sizeof(out), &consumed, &filled,
                             &changed);
      } else {
        e = LowercaseReplace(src.data(), src.size(), out, sizeof(out), &consumed, &filled,
                             &changed, t.kind == 1, t.kind == 3, nullptr);
      }
      auto it = expected.find(cp);
      const std::string want = Utf8(it == expected.end() ? cp : it->second);
      total_changed += changed;
      if (e != kExitDone || consumed != static_cast<int32_t>(src.size()) ||
          std::string(out, filled) != want) {
        // Only the first nine mismatching code points are reported, which keeps a broken table
        // from flooding the log.
        if (++mismatches < 10) ADD_FAILURE() << t.name << " U+" << std::hex << cp;
      }
    }
    EXPECT_EQ(0, mismatches) << t.name;
    // The sum of chars_changed over all code points must equal the number of pairs.
    EXPECT_EQ(static_cast<int32_t>(t.count), total_changed) << t.name;
  }
}

}  // namespace
