/*
 * Tests the markup-aware normaliser through NormalizeWithOffsetMap and NormalizeMarkupUTF8. Fixed
 * examples check both the output text and the fine edit records. Seeded random runs check three
 * things: that the offset map accounts for every byte, that text between angle brackets comes out
 * in NFC, and that the result equals the slow reference built by PiecewiseNfc. Records turns a map
 * into strings that ElementsAre can match. Normalize seeds its map with a stale record, so each
 * test also shows that the call clears the map. The last tests feed exact-size buffers of biased
 * random bytes and check N4M folding examples.
 */
#include "i18n/icu/helpers/markup_normalizer.h"

#include <memory>
#include <random>
#include <string>
#include <vector>

#include <unicode/edits.h>
#include <unicode/stringpiece.h>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/icu/errorcode.h"
#include "i18n/icu/helpers/character_reference.h"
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
    // The fine iterator reports each change on its own, while unchanged bytes arrive already
    // merged; for example, "<p>caf" yields a single "=6".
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
  // A leftover 99-byte copy that must not appear in any expected record list, since
  // NormalizeWithOffsetMap clears the map before writing.
  map.Copy(99);  // cleared by the call
  NormalizeWithOffsetMap(in.data(), static_cast<int32_t>(in.size()),
                         keep_references, &result.text, &map);
  result.records = Records(map);
  return result;
}

TEST(NormalizeWithOffsetMapTest, DecodedReferenceComposesWithItsLetter) {
  const Normalized n = Normalize("e&#x301;");
  EXPECT_EQ(n.text, "\u00E9");
  // "e" plus the 7-byte reference is 8 source bytes, and they compose to U+00E9, which is 2 UTF-8
  // bytes, so the whole thing is one 8>2 replacement.
  EXPECT_THAT(n.records, ElementsAre("8>2"));
}

TEST(NormalizeWithOffsetMapTest, MarkupReferencesBecomeEscapes) {
  Normalized n = Normalize("a&lt;b");
  EXPECT_EQ(n.text, "a&lt;b");
  // "&lt;" is decoded to "<" and escaped back to "&lt;"; the bytes are the same, but the pair is
  // still recorded as a 4>4 change rather than a copy.
  EXPECT_THAT(n.records, ElementsAre("=1", "4>4", "=1"));
  n = Normalize("a&#60;b&#x26;c&QUOT;");
  EXPECT_EQ(n.text, "a&lt;b&amp;c&quot;");
  // "&#60;" (5 bytes) becomes "&lt;" (4), "&#x26;" (6) becomes "&amp;" (5), and the upper-case
  // name "&QUOT;" (6) becomes "&quot;" (6).
  EXPECT_THAT(n.records, ElementsAre("=1", "5>4", "=1", "6>5", "=1", "6>6"));
}

TEST(NormalizeWithOffsetMapTest, BidiControlsAreRemoved) {
  Normalized n = Normalize("a&#x202E;b");
  EXPECT_EQ(n.text, "ab");
  // The 8-byte reference to U+202E leaves no output, hence 8>0.
  EXPECT_THAT(n.records, ElementsAre("=1", "8>0", "=1"));
  n = Normalize("a\u202Eb\u2066");
  EXPECT_EQ(n.text, "ab");
  // Each literal control is 3 UTF-8 bytes, and the trailing U+2066 is deleted as well, giving 3>0
  // twice.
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
  // "=" followed by U+0338 composes to U+2260, so only the bracket prevents the composition
  // checked just above.
  EXPECT_EQ(Normalize("a=\u0338").text, "a\u2260");
}

TEST(NormalizeWithOffsetMapTest, KeepReferences) {
  const Normalized n = Normalize("e&#x301;&lt;", /*keep_references=*/true);
  EXPECT_EQ(n.text, "e&#x301;&lt;");
  // With keep_references nothing is decoded, and the text is already NFC, so the map is a single
  // 12-byte copy.
  EXPECT_THAT(n.records, ElementsAre("=12"));
}

TEST(NormalizeMarkupUTF8Test, EscapeFullwidthMarkupMode) {
  const std::string in = "\uFF1Cb\uFF1E&#xFF06;<";
  std::string out;
  OffsetMap map;
  NormalizeMarkupUTF8(kEscapeFullwidthMarkup, GetNFCNormalizer(), true,
                      in.data(), static_cast<int32_t>(in.size()), &out, &map);
  EXPECT_EQ(out, "&lt;b&gt;&amp;<");
  // U+FF1C and U+FF1E are 3 bytes each and become "&lt;" and "&gt;" (3>4). The 8-byte reference to
  // U+FF06 becomes "&amp;" (8>5). The final "<" is ordinary text in this mode and is copied.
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
  // The pieces mix truncated and bare references, a lone "&", a cut-off 3-byte sequence, lone lead
  // bytes, an invalid byte, Hangul jamo that compose, and the full-width "<".
  const std::vector<std::string> pieces = {
      "a", "e", "<", ">", "&", "&amp;", "&#x301;", "&#x202E;", "\u202E",
      "\u0301", "\u0327", "&#769", "&eacute", "#", "x", ";", "\xE2\x80",
      "\xFF", "\xC3", "\u1100", "\u1161", "\u00E9", "&#60;", "&lt",
      "\xEF\xBC\x9C"};
  // A fixed seed makes each run reproducible, and the input is streamed into every assertion
  // message so a failure names it.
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
        // lengthDelta is the sum of new minus old lengths over all edits, so here it must equal
        // the size change.
        ASSERT_EQ(map.edits().lengthDelta(),
                  static_cast<int32_t>(out.size()) -
                      static_cast<int32_t>(in.size()))
            << in;
        int32_t old_total = 0;
        ErrorCode error;
        icu::Edits::Iterator it = map.edits().getFineIterator();
        while (it.next(error)) old_total += it.oldLength();
        // With the old lengths summing to the input size and the delta matching, the new lengths
        // must also sum to the output size.
        ASSERT_EQ(old_total, static_cast<int32_t>(in.size())) << in;
      }
    }
  }
}

// With well-formed input, the text between markup characters comes out in
// NFC: references and deletions never leave a seam that is not normalised.
TEST(NormalizeWithOffsetMapTest, RandomWellFormedInputComesOutNormalized) {
  const std::vector<std::string> pieces = {
      "a", "e", "<", ">", "&#x301;", "&#x327;", "&#101;", "&#x202E;",
      "\u202E", "\u2067", "\u0301", "\u0327", "\u0308", "&eacute;", "x",
      "\u1100", "\u1161", "\u11A8", "&#x1161;", "&#4520;", "\u00E9",
      "&amp;", " ", "\u0338", "&#x338;", "=", "&#x3099;", "\u304B"};
  const icu::Normalizer2* nfc = GetNFCNormalizer();
  std::mt19937 rng(23);
  for (int round = 0; round < 3000; ++round) {
    std::string in;
    const int count = rng() % 10;
    for (int k = 0; k < count; ++k) in += pieces[rng() % pieces.size()];
    std::string out;
    NormalizeWithOffsetMap(in.data(), static_cast<int32_t>(in.size()), false,
                           &out, nullptr);
    size_t start = 0;
    // Using <= lets the segment after the last bracket, which may be empty, be checked; setting
    // end to out.size() then pushes start past the end and stops the loop.
    while (start <= out.size()) {
      size_t end = out.find_first_of("<>", start);
      if (end == std::string::npos) end = out.size();
      ErrorCode error;
      ASSERT_TRUE(nfc->isNormalizedUTF8(
          icu::StringPiece(out.data() + start, end - start), error))
          << in << " -> " << out;
      start = end + 1;
    }
    // Neither a literal nor a referenced bidi control may survive in the output.
    ASSERT_EQ(out.find("\u202E"), std::string::npos) << in;
    ASSERT_EQ(out.find("\u2067"), std::string::npos) << in;
  }
}

// The same text built the slow way: cut at markup characters and at
// references to them, decode the other references and drop the bidi controls
// in each piece, then NFC each piece on its own.
std::string PiecewiseNfc(const std::string& in) {
  const icu::Normalizer2* nfc = GetNFCNormalizer();
  std::string out;
  std::string piece;
  // Normalises the collected piece onto out and empties it, so no composition can cross a flush
  // point.
  auto flush_piece = [&] {
    ErrorCode error;
    icu::StringByteSink<std::string> sink(&out);
    nfc->normalizeUTF8(0, piece, sink, nullptr, error);
    piece.clear();
  };
  size_t i = 0;
  while (i < in.size()) {
    if (in[i] == '<' || in[i] == '>') {
      flush_piece();
      out += in[i++];
      continue;
    }
    int32_t consumed = 0;
    // A non-negative value is taken as a decoded reference that is consumed bytes long; any other
    // value falls through to the literal checks.
    const int32_t value = DecodeCharacterReference(
        in.data() + i, static_cast<int32_t>(in.size() - i), &consumed);
    if (value >= 0) {
      i += consumed;
      const char* escape = value == '"'   ? "&quot;"
                           : value == '&' ? "&amp;"
                           : value == '\'' ? "&apos;"
                           : value == '<' ? "&lt;"
                           : value == '>' ? "&gt;"
                                          : nullptr;
      // Escapes of markup characters cut the piece the way a bracket does, and they bypass NFC.
      if (escape != nullptr) {
        flush_piece();
        out += escape;
      } else if (!((value >= 0x202A && value <= 0x202E) ||
                   (value >= 0x2066 && value <= 0x2069))) {
        // Other decoded characters join the piece so they normalise with their neighbours; for
        // example, "e&#x301;" becomes the piece "e" plus U+0301.
        icu::UnicodeString(value).toUTF8String(piece);
      }
      continue;
    }
    // Only the two controls that occur literally in the test pieces are dropped here, and the
    // 3-byte compare matches their UTF-8 forms.
    if (in.compare(i, 3, "\u202E") == 0 || in.compare(i, 3, "\u2067") == 0) {
      i += 3;
      continue;
    }
    // Any other byte, including each byte of a multibyte character, is added to the piece one at a
    // time.
    piece += in[i++];
  }
  flush_piece();
  return out;
}

// Runs, pending buffers and split points never change what comes out, and
// the offset map pairs every unchanged source stretch with equal output.
TEST(NormalizeWithOffsetMapTest, RandomWellFormedInputMatchesPiecewiseNfc) {
  const std::vector<std::string> pieces = {
      "a", "e", "<", ">", "&#x301;", "&#x327;", "&#101;", "&#x202E;",
      "\u202E", "\u2067", "\u0301", "\u0327", "\u0308", "&eacute;", "x",
      "\u1100", "\u1161", "\u11A8", "&#x1161;", "&#4520;", "\uAC00",
      "&#xAC00;", "&amp;", "&lt;", " ", "\u0338", "&#x338;", "=", "\u0F71",
      "\u0F73", "&#xF72;", "\u0344", "&#x344;", "\u1EA1", "\u0323"};
  std::mt19937 rng(37);
  for (int round = 0; round < 5000; ++round) {
    std::string in;
    const int count = rng() % 8;
    for (int k = 0; k < count; ++k) in += pieces[rng() % pieces.size()];
    std::string out;
    OffsetMap map;
    NormalizeWithOffsetMap(in.data(), static_cast<int32_t>(in.size()), false,
                           &out, &map);
    // The fast result must equal the piecewise one exactly, which shows it neither joins nor
    // splits normalisation runs differently.
    ASSERT_EQ(out, PiecewiseNfc(in)) << in;
    ErrorCode error;
    icu::Edits::Iterator it = map.edits().getFineIterator();
    while (it.next(error)) {
      if (it.hasChange()) continue;
      // Every unchanged record must pair equal bytes, located in the input by sourceIndex and in
      // the output by destinationIndex.
      ASSERT_EQ(in.substr(it.sourceIndex(), it.oldLength()),
                out.substr(it.destinationIndex(), it.newLength()))
          << in;
    }
  }
}

// Random bytes, each input in a buffer of its exact size.
TEST(NormalizeMarkupUTF8Test, RandomBytesStayInBounds) {
  std::mt19937 rng(31);
  for (int round = 0; round < 5000; ++round) {
    const size_t size = rng() % 24;
    // The buffer is exactly size bytes on the heap, so a memory checker can catch any read past
    // length.
    std::unique_ptr<char[]> buffer(new char[size]);
    for (size_t k = 0; k < size; ++k) {
      // Bias towards bytes that start something special.
      const char kSpecial[] = {'&', '#', '<', '>', ';', '\xE2', '\x80',
                               '\xAE', '\xEF', '\xBC', '\x9C', 'x', '1'};
      // About half the bytes come from kSpecial, which holds reference syntax, the UTF-8 bytes of
      // U+202E and U+FF1C, and digits.
      buffer[k] = rng() % 2 ? kSpecial[rng() % sizeof(kSpecial)]
                            : static_cast<char>(rng());
    }
    for (int mode : {kDropBidiControls, kEscapeFullwidthMarkup}) {
      std::string out;
      OffsetMap map;
      NormalizeMarkupUTF8(mode, GetNFCNormalizer(), true, buffer.get(),
                          static_cast<int32_t>(size), &out, &map);
      ASSERT_EQ(map.edits().lengthDelta(),
                static_cast<int32_t>(out.size()) - static_cast<int32_t>(size));
    }
    // NormalizeN4M gets the same bytes; its result is ignored, and the test only requires that it
    // returns.
    NormalizeN4M(buffer.get(), static_cast<int32_t>(size));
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
  // These cases show that full-width letters, Roman numerals and U+0130 fold to lower case and
  // U+0640 is removed, while the no-break space, ß, circled digit and superscript stay, and an
  // invalid byte passes through next to the lowered letter.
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
