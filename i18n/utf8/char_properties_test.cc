/*
 * Tests the character properties through their public interface: each of the thirty names resolves
 * through its alias to a property with that name and the expected size, chosen texts are or are
 * not members, malformed UTF-8 is never a member, Lookup shares instances and logs unknown names,
 * bad definitions abort with their check messages, lists with ranges and duplicates build
 * correctly across UTF-8 lengths, and concurrent lookups agree on one instance. Sizes are counted
 * through NextCodepoint, so they measure the sorted member set.
 */
#include "i18n/utf8/char_properties.h"

#include <atomic>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "platform/android/log.h"
#include "util/registration/registerer.h"

namespace {

// Counts members by stepping NextCodepoint from -1 until it returns -1.
int Size(const CharProperty* property) {
  int n = 0;
  for (int32_t cp = property->NextCodepoint(-1); cp >= 0; cp = property->NextCodepoint(cp)) ++n;
  return n;
}

// Dereferences the lookup result, so only registered names may be passed.
bool Holds(const char* name, const std::string& text) {
  return CharProperty::Lookup(name)->HoldsFor(text.data(), static_cast<int32_t>(text.size()));
}

TEST(CharPropertiesTest, EveryPropertyIsRegisteredWithItsAlias) {
  // Composite sizes are the sums of disjoint parts: open_punc 59 = 36 + 23, trailing_sentence_punc
  // 95 = 56 + 39, separator 26 = 1 + 1 + 19 + the 5 code points from tab through carriage return.
  const std::map<std::string, int> sizes = {
      {"start_sentence_punc", 2}, {"end_sentence_punc", 39}, {"open_expr_punc", 36},
      {"close_expr_punc", 36}, {"open_quote", 23}, {"close_quote", 20}, {"open_punc", 59},
      {"close_punc", 56}, {"leading_sentence_punc", 61}, {"trailing_sentence_punc", 95},
      {"currency_symbol", 35}, {"open_bookquote", 1}, {"close_bookquote", 1},
      {"noncurrency_token_prefix_symbol", 2}, {"token_prefix_symbol", 37},
      {"token_suffix_symbol", 22}, {"subscript_symbol", 15}, {"superscript_symbol", 17},
      {"connector_punc", 3}, {"dash_punc", 22}, {"other_punc", 62}, {"punctuation", 242},
      {"line_separator", 1}, {"paragraph_separator", 1}, {"space_separator", 19},
      {"separator", 26}, {"digit", 30}, {"katakana", 159},
      {"directional_formatting_code", 7}, {"punctuation_or_symbol", 324}};
  ASSERT_EQ(sizes.size(), 30u);
  for (const auto& [name, size] : sizes) {
    // Each short name's alias must point at its own wrapper's registered name.
    EXPECT_EQ(Registerer<CharPropertyWrapper>::GetAliasTarget(name),
              name + "CharPropertyWrapper");
    const CharProperty* property = CharProperty::Lookup(name.c_str());
    ASSERT_NE(property, nullptr) << name;
    EXPECT_STREQ(property->name(), name.c_str());
    EXPECT_EQ(Size(property), size) << name;
  }
}

TEST(CharPropertiesTest, MembershipCases) {
  struct Case {
    const char* property;
    std::string text;
    bool member;
  };
  const std::vector<Case> cases = {
      {"punctuation_or_symbol", "!", true},        // ASCII punctuation
      {"punctuation_or_symbol", "%", true},        // token_suffix_symbol
      {"punctuation_or_symbol", "\u20AC", true},   // currency via token_prefix_symbol
      {"punctuation_or_symbol", "\u2083", true},   // subscript
      {"punctuation_or_symbol", "\u00B2", true},   // superscript
      {"punctuation_or_symbol", "a", false},
      {"punctuation_or_symbol", "\u00A0", false},  // separators are not in it
      {"punctuation_or_symbol", "\uE5E5", false},
      {"punctuation", "~", true},
      {"punctuation", "\u00A1", true},
      {"punctuation", "\u00BF", true},
      {"punctuation", "\u2212", true},
      {"punctuation", "\u00AC", false},            // above 0x7F: not ASCII punctuation
      {"separator", "\uE5E5", true},
      {"separator", "\t", true},
      {"separator", "\v", true},
      {"separator", "\u2028", true},
      {"separator", "\u200B", false},
      {"separator", std::string("\0", 1), false},
      {"digit", "\u0669", true},
      {"digit", "\u0966", false},
      {"katakana", "\uFF9F", true},
      {"katakana", "\u30A0", true},
      {"katakana", "\u309D", false},
      {"open_quote", "\u201E", true},
      {"close_quote", "\u201E", false},
      {"other_punc", "\u0F10", true},
      {"other_punc", "\u0F13", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Holds(c.property, c.text), c.member) << c.property << " " << c.text;
  }
  // Only the first code point counts, so the trailing 'x' must not change the result for the
  // section sign.
  EXPECT_TRUE(IsPunctuationOrSymbol("\u00A7x", 3) == Holds("punctuation_or_symbol", "\u00A7"));
  EXPECT_TRUE(IsPunctuationOrSymbol("(abc", 4));
  // A member later in the text does not count.
  EXPECT_FALSE(IsPunctuationOrSymbol("abc(", 4));
}

TEST(CharPropertiesTest, MalformedOrShortTextIsNotAMember) {
  const CharProperty* p = CharProperty::Lookup("punctuation_or_symbol");
  // A zero length is rejected even when the bytes hold a member.
  EXPECT_FALSE(p->HoldsFor("", 0));
  EXPECT_FALSE(p->HoldsFor("!", 0));
  EXPECT_TRUE(p->HoldsFor("\xE2\x82\xAC", 3));
  EXPECT_FALSE(p->HoldsFor("\xE2\x82\xAC", 2));  // cut inside the character
  EXPECT_FALSE(p->HoldsFor("\xED\xA0\x80", 3));  // a surrogate
  EXPECT_FALSE(p->HoldsFor("\x82\xAC", 2));      // a continuation byte first
  EXPECT_FALSE(p->HoldsFor("\xC0\xA1", 2));      // overlong '!'
}

TEST(CharPropertiesTest, LookupSharesInstancesAndKnowsOnlyShortNames) {
  EXPECT_EQ(CharProperty::Lookup("punctuation"), CharProperty::Lookup("punctuation"));
  std::vector<std::string> errors;
  // The sink keeps only priority 6 messages; the failed lookup must produce exactly one, and the
  // previous sink is restored before asserting.
  platform::AndroidLogSink previous = platform::SetAndroidLogSink(
      [&](int priority, const char*, const char* text) {
        if (priority == 6) errors.push_back(text);
      });
  EXPECT_EQ(CharProperty::Lookup("punctuationCharPropertyWrapper"), nullptr);
  platform::SetAndroidLogSink(previous);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Unknown CharProperty name: \"punctuationCharPropertyWrapper\""),
            std::string::npos)
      << errors[0];
}

TEST(CharPropertiesTest, NextCodepointWalksMembersInOrder) {
  const CharProperty* book = CharProperty::Lookup("open_bookquote");
  EXPECT_EQ(book->NextCodepoint(-1), 0x300A);
  EXPECT_EQ(book->NextCodepoint(0x3009), 0x300A);
  EXPECT_EQ(book->NextCodepoint(0x300A), -1);
  const CharProperty* digit = CharProperty::Lookup("digit");
  EXPECT_EQ(digit->NextCodepoint(0x39), 0x660);
}

void BuildWithUnknownPart(CharProperty* p) { p->AddCharProperty("no_such_part"); }

TEST(CharPropertiesDeathTest, BadDefinitionsAreFatal) {
  // The expected messages are regular expressions, so parentheses and brackets are escaped.
  EXPECT_DEATH(CharProperty("broken", BuildWithUnknownPart),
               "Check failed: prop != NULL : unknown char property \"no_such_part\" in broken");
  const int32_t surrogate[] = {0x41, 0xD800};
  EXPECT_DEATH(CharProperty("bad_list", surrogate, 2),
               "Check failed: UniLib::IsValidCodepoint\\(c\\) Unicode in bad_list out of "
               "range: 0xD800");
  const int32_t reversed[] = {-1, 0x42, 0x41, -2};
  EXPECT_DEATH(CharProperty("reversed", reversed, 4),
               "Check failed: lower <= upper : invalid char range in reversed: \\['B', 'A'\\]");
  const int32_t negative[] = {-1, 0x41};  // not a complete range group
  // With two entries, i + 3 < count fails, so -1 is added as a code point and the validity check
  // aborts.
  EXPECT_DEATH(CharProperty("negative", negative, 2), "out of range: -1");
}

TEST(CharPropertiesTest, BuildsFromListsWithRangesAndDuplicates) {
  // Ten entries: 0x10FFFF, the range 0x61..0x63, 0x62 again, then 0x7FF/0x800 and 0xFFFF/0x10000
  // straddling the two-to-three and three-to-four byte boundaries. The set comes back sorted with
  // the duplicate gone.
  const int32_t list[] = {0x10FFFF, -1, 0x61, 0x63, -2, 0x62, 0x7FF, 0x800, 0xFFFF, 0x10000};
  CharProperty p("test", list, 10);
  std::vector<int32_t> members;
  for (int32_t cp = p.NextCodepoint(-1); cp >= 0; cp = p.NextCodepoint(cp)) members.push_back(cp);
  EXPECT_EQ(members,
            (std::vector<int32_t>{0x61, 0x62, 0x63, 0x7FF, 0x800, 0xFFFF, 0x10000, 0x10FFFF}));
  EXPECT_TRUE(p.HoldsFor("\xF4\x8F\xBF\xBF", 4));
  EXPECT_TRUE(p.HoldsFor("\xF0\x90\x80\x80", 4));
  // Shares its first three bytes with 0x10000, but slot 0x81 of the last node was never set, so
  // the walk ends at 0.
  EXPECT_FALSE(p.HoldsFor("\xF0\x90\x80\x81", 4));
  EXPECT_TRUE(p.HoldsFor("\xDF\xBF", 2));
  EXPECT_EQ(CodepointText(-5), "-5");
  EXPECT_EQ(CodepointText(0x41), "'A'");
  EXPECT_EQ(CodepointText(0x20AC), "0x20AC");
  EXPECT_EQ(CodepointText(0x1F600), "0x1F600");
}

TEST(CharPropertiesTest, ConcurrentFirstLookupsBuildOneInstance) {
  EXPECT_EXIT(
      {
        std::vector<const CharProperty*> seen(8);
        std::vector<std::thread> threads;
        for (int i = 0; i < 8; ++i) {
          // Eight threads race on one name; the child exits with 1 if any got null or a different
          // pointer, so exit code 0 means all got one instance.
          threads.emplace_back([&seen, i] { seen[i] = CharProperty::Lookup("trailing_sentence_punc"); });
        }
        for (auto& t : threads) t.join();
        for (const CharProperty* p : seen) {
          if (p == nullptr || p != seen[0]) std::exit(1);
        }
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
