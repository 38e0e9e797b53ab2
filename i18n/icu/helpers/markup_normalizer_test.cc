#include "i18n/icu/helpers/markup_normalizer.h"

#include <random>
#include <string>
#include <vector>

#include <unicode/edits.h>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/icu/errorcode.h"
#include "i18n/icu/helpers/icu_normalizers.h"
#include "i18n/icu/offsetmap.h"

namespace kelpicu {
namespace {

using ::testing::ElementsAre;

// An offset-map record: copied bytes are "=n", changes "old>new".
std::vector<std::string> Records(const OffsetMap& map) {
  std::vector<std::string> records;
  ErrorCode error;
  icu::Edits::Iterator it = map.edits().getFineIterator();
  while (it.next(error)) {
    records.push_back(it.hasChange() ? std::to_string(it.oldLength()) + ">" +
                                           std::to_string(it.newLength())
                                     : "=" + std::to_string(it.oldLength()));
  }
  return records;
}

struct Normalized {
  std::string text;
  std::vector<std::string> records;
};

Normalized Normalize(const std::string& in, bool keep_references = false) {
  Normalized result;
  OffsetMap map;
  map.Copy(99);  // cleared by the call
  NormalizeWithOffsetMap(in.data(), static_cast<int32_t>(in.size()),
                         keep_references, &result.text, &map);
  result.records = Records(map);
  return result;
}

TEST(NormalizeWithOffsetMapTest, DecodedReferenceComposesWithItsLetter) {
  const Normalized n = Normalize("e&#x301;");
  EXPECT_EQ(n.text, "\u00E9");
  EXPECT_THAT(n.records, ElementsAre("8>2"));
}

TEST(NormalizeWithOffsetMapTest, MarkupReferencesBecomeEscapes) {
  Normalized n = Normalize("a&lt;b");
  EXPECT_EQ(n.text, "a&lt;b");
  EXPECT_THAT(n.records, ElementsAre("=1", "4>4", "=1"));
  n = Normalize("a&#60;b&#x26;c&QUOT;");
  EXPECT_EQ(n.text, "a&lt;b&amp;c&quot;");
  EXPECT_THAT(n.records, ElementsAre("=1", "5>4", "=1", "6>5", "=1", "6>6"));
}

TEST(NormalizeWithOffsetMapTest, BidiControlsAreRemoved) {
  Normalized n = Normalize("a&#x202E;b");
  EXPECT_EQ(n.text, "ab");
  EXPECT_THAT(n.records, ElementsAre("=1", "8>0", "=1"));
  n = Normalize("a\u202Eb\u2066");
  EXPECT_EQ(n.text, "ab");
  EXPECT_THAT(n.records, ElementsAre("=1", "3>0", "=1", "3>0"));
}

TEST(NormalizeWithOffsetMapTest, TagsKeepTheirBracketsAndTextIsNfc) {
  const Normalized n = Normalize("<p>cafe\u0301 &eacute;t&eacute;</p>");
  EXPECT_EQ(n.text, "<p>caf\u00E9 \u00E9t\u00E9</p>");
  // Adjacent unchanged stretches form one record.
  EXPECT_THAT(n.records,
              ElementsAre("=6", "3>2", "=1", "8>2", "=1", "8>2", "=4"));
  // An angle bracket is never composed with a following U+0338.
  EXPECT_EQ(Normalize("a<\u0338").text, "a<\u0338");
  EXPECT_EQ(Normalize("a=\u0338").text, "a\u2260");
}

TEST(NormalizeWithOffsetMapTest, KeepReferences) {
  const Normalized n = Normalize("e&#x301;&lt;", /*keep_references=*/true);
  EXPECT_EQ(n.text, "e&#x301;&lt;");
  EXPECT_THAT(n.records, ElementsAre("=12"));
}

TEST(NormalizeMarkupUTF8Test, EscapeFullwidthMarkupMode) {
  const std::string in = "\uFF1Cb\uFF1E&#xFF06;<";
  std::string out;
  OffsetMap map;
  NormalizeMarkupUTF8(kEscapeFullwidthMarkup, GetNFCNormalizer(), true,
                      in.data(), static_cast<int32_t>(in.size()), &out, &map);
  EXPECT_EQ(out, "&lt;b&gt;&amp;<");
  EXPECT_THAT(Records(map), ElementsAre("3>4", "=1", "3>4", "8>5", "=1"));
}

TEST(NormalizeMarkupUTF8Test, SourceInsideTheOutputAndNoMap) {
  std::string text = "x e&#x301;";
  NormalizeMarkupUTF8(kDropBidiControls, GetNFCNormalizer(), true,
                      text.data() + 2, 8, &text, nullptr);
  EXPECT_EQ(text, "\u00E9");
}

// Offset maps always account for every source and output byte, whatever the
// input; ill-formed bytes and stray markup never break the run.
TEST(NormalizeWithOffsetMapTest, RandomInputKeepsTheMapComplete) {
  const std::vector<std::string> pieces = {
      "a", "e", "<", ">", "&", "&amp;", "&#x301;", "&#x202E;", "\u202E",
      "\u0301", "\u0327", "&#769", "&eacute", "#", "x", ";", "\xE2\x80",
      "\xFF", "\xC3", "\u1100", "\u1161", "\u00E9", "&#60;", "&lt",
      "\xEF\xBC\x9C"};
  std::mt19937 rng(17);
  for (int round = 0; round < 3000; ++round) {
    std::string in;
    const int count = rng() % 12;
    for (int k = 0; k < count; ++k) in += pieces[rng() % pieces.size()];
    for (int mode : {kDropBidiControls, kEscapeFullwidthMarkup}) {
      for (bool unescape : {false, true}) {
        std::string out;
        OffsetMap map;
        NormalizeMarkupUTF8(mode, GetNFCNormalizer(), unescape, in.data(),
                            static_cast<int32_t>(in.size()), &out, &map);
        ASSERT_EQ(map.edits().lengthDelta(),
                  static_cast<int32_t>(out.size()) -
                      static_cast<int32_t>(in.size()))
            << in;
        int32_t old_total = 0;
        ErrorCode error;
        icu::Edits::Iterator it = map.edits().getFineIterator();
        while (it.next(error)) old_total += it.oldLength();
        ASSERT_EQ(old_total, static_cast<int32_t>(in.size())) << in;
      }
    }
  }
}

TEST(NormalizeN4MTest, Examples) {
  const struct {
    std::string in;
    std::string out;
  } kCases[] = {
      {"\uFF21", "a"},
      {"\u00A0", "\u00A0"},
      {"\u2160", "\u2170"},
      {"a\u0640b", "ab"},
      {"\u0130", "i"},
      {"Stra\u00DFe \u2460 x\u00B2", "stra\u00DFe \u2460 x\u00B2"},
      {"", ""},
      {std::string("A\xFF", 2), std::string("a\xFF", 2)},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(NormalizeN4M(c.in.data(), static_cast<int32_t>(c.in.size())),
              c.out)
        << c.in;
  }
  EXPECT_NE(GetN4MNormalizer(), nullptr);
  EXPECT_NE(GetNFCNormalizer(), nullptr);
}

}  // namespace
}  // namespace kelpicu
