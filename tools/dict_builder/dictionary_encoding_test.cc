// The builder's character codings read back through the dictionary's own
// readers: the choice between one and two bytes, the two-byte coding of
// words, and word lists in byte order that the exact lookup finds.
#include "tools/dict_builder/dictionary_encoding.h"

#include <cstdint>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "translating/native_app/dictionary/nearby_lookup.h"
#include "translating/native_app/dictionary/testing/segment_payload_writer.h"
#include "translating/native_app/dictionary/word_encoding.h"

namespace translating::dict_builder {
namespace {

namespace md = native_app::mergeddict;
namespace fx = native_app::mergeddict::fixtures;

// UTF-8 of a code point of the Basic Multilingual Plane.
std::string Utf8(uint32_t cp) {
  std::string out;
  md::AppendCodepointUtf8(cp, &out);
  return out;
}

TEST(CharacterSetTest, TwoBytesOnlyBeyond128CharactersOutsideAscii) {
  CharacterSet chars;
  std::string letters;
  for (uint32_t cp = 0x410; cp < 0x410 + 128; ++cp) letters += Utf8(cp);
  chars.Add("abc" + letters);
  EXPECT_FALSE(chars.two_byte());
  EXPECT_EQ(chars.Encoding().charactersize, 1u);
  chars.Add(Utf8(0x732B));  // 猫
  EXPECT_TRUE(chars.two_byte());
  const fx::EncodingSpec spec = chars.Encoding();
  EXPECT_EQ(spec.charactersize, 2u);
  // High bytes 0x00 (ASCII), 0x04 (Cyrillic), 0x73 (猫), coded 1, 2, 3.
  EXPECT_THAT(spec.index, ::testing::ElementsAre(::testing::Pair(0x00, 1), ::testing::Pair(0x04, 2),
                                                 ::testing::Pair(0x73, 3)));
}

TEST(CharacterSetTest, CodableRefusesWhatNoCodingHolds) {
  std::string why;
  EXPECT_TRUE(CharacterSet::Codable("\xE7\x8C\xAB and \xC3\xA4", &why));
  EXPECT_FALSE(CharacterSet::Codable("a\x01", &why));
  EXPECT_EQ(why, "control character U+0001 cannot be coded");
  EXPECT_FALSE(CharacterSet::Codable("\xF0\x9F\x8F\xA0", &why));
  EXPECT_EQ(why, "character U+1F3E0 cannot be coded (outside the Basic Multilingual Plane)");
  EXPECT_FALSE(CharacterSet::Codable("\xE7\x8C", &why));
  EXPECT_EQ(why, "not valid UTF-8");
}

// A two-byte Encoding segment as the builder writes it.
class TwoByteCodingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string many;
    for (uint32_t cp = 0x3041; cp < 0x3041 + 86; ++cp) many += Utf8(cp);  // hiragana
    for (uint32_t cp = 0x4E00; cp < 0x4E00 + 50; ++cp) many += Utf8(cp);  // kanji
    chars_.Add(many + "\xE7\x8C\xAB\xE7\x8A\xAC\xE7\x88\xB6" "ab");  // 猫犬父
    spec_ = chars_.Encoding();
    fx::SegmentSpec segment;
    segment.type = md::kEncoding;
    segment.payload = fx::EncodingPayload(spec_);
    enc_ = md::Encoding::FromSegment(segments_.Add(segment));
  }

  CharacterSet chars_;
  fx::EncodingSpec spec_;
  fx::SegmentSet segments_;
  md::Encoding enc_;
};

TEST_F(TwoByteCodingTest, WordsRoundTripThroughTheReaders) {
  ASSERT_EQ(enc_.charactersize(), 2u);
  const struct {
    std::string word;
    size_t characters;
  } kWords[] = {{"\xE7\x8C\xAB", 1}, {"\xE3\x81\x8B\xE4\xB8\x80", 2}, {"ab", 2},
                {"\xE7\x8A\xAC" "a", 2}};
  for (const auto& [word, characters] : kWords) {
    SCOPED_TRACE(word);
    const std::string coded = CodeWord(spec_, word);
    EXPECT_EQ(coded.size(), 2 * characters);
    EXPECT_EQ(md::EncodeWord(enc_, word), coded);
    EXPECT_EQ(md::DecodeWord(enc_, coded), word);
  }
  // Hand-computed: high bytes 0x00, 0x30, 0x4E, 0x72, 0x73 are coded 1-5;
  // 猫 is U+732B, a is U+0061.
  EXPECT_EQ(CodeWord(spec_, "\xE7\x8C\xAB" "a"), std::string("\x05\x2B\x01\x61", 4));
  // A character of a high byte the input never used is no word.
  EXPECT_EQ(md::EncodeWord(enc_, "\xD0\x90"), md::kBogusWord);
}

// A tiny two-byte word list, byte for byte, and the exact lookup over it.
TEST_F(TwoByteCodingTest, WordListIsInByteOrderAndLookedUpExactly) {
  // 犬 (U+72AC) and 父 (U+7236) share their first byte: the second decides
  // as an unsigned byte.
  const std::vector<std::string> words = {CodeWord(spec_, "\xE7\x8C\xAB"),   // 猫 05 2B
                                          CodeWord(spec_, "ab"),             // 01 61 01 62
                                          CodeWord(spec_, "\xE7\x8A\xAC"),   // 犬 04 AC
                                          CodeWord(spec_, "\xE7\x88\xB6")};  // 父 04 36
  const fx::WordListBuild list = fx::BuildWordList(words, 2, &spec_);
  auto u32 = [](uint32_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8),
                       static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
  };
  std::string want;
  // Block index at segment offset 48, character area at 48 + 8 + 5 * 16.
  for (uint32_t v : {48u, 136u, 0u, 0u}) want += u32(v);
  want += u32(4) + u32(0);
  // Blocks of 1, 2, 3 and 4 bytes: {first id, bit offset, bits per word, 0},
  // then the end record.
  for (uint32_t v : {2u, 0u, 8u, 0u, 2u, 0u, 16u, 0u, 5u, 48u, 24u, 0u, 5u, 48u, 32u, 0u, 0u,
                     80u, 0u, 0u}) {
    want += u32(v);
  }
  want += std::string("\x04\x36\x04\xAC\x05\x2B\x01\x61\x01\x62", 10);
  EXPECT_EQ(list.payload, want);

  fx::SegmentSpec segment;
  segment.type = md::kSharedWordsLangA;
  segment.firstnum = 2;
  segment.nextnum = list.nextnum;
  segment.payload = list.payload;
  const md::SegmentEntry entry = segments_.Add(segment);
  EXPECT_EQ(md::LookupEncodedNearby(md::EncodeWord(enc_, "\xE7\x88\xB6"), entry, enc_), 2u);
  EXPECT_EQ(md::LookupEncodedNearby(md::EncodeWord(enc_, "\xE7\x8A\xAC"), entry, enc_), 3u);
  EXPECT_EQ(md::LookupEncodedNearby(md::EncodeWord(enc_, "\xE7\x8C\xAB"), entry, enc_), 4u);
  EXPECT_EQ(md::LookupEncodedNearby(md::EncodeWord(enc_, "ab"), entry, enc_), 5u);
  // Exact matches only: no case variant, no neighbour.
  EXPECT_EQ(md::LookupEncodedNearby(md::EncodeWord(enc_, "AB"), entry, enc_), 0u);
  EXPECT_EQ(md::LookupEncodedNearby(md::EncodeWord(enc_, "\xE4\xB8\x80"), entry, enc_), 0u);
}

}  // namespace
}  // namespace translating::dict_builder
