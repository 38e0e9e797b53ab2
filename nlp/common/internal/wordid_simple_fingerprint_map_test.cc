/*
 * Pins Thumbprint to fixed values and tests the fingerprint map's id range, digit masking and spec
 * checks. Spec builds the serialized FingerprintVocabInfoProtocol that Initialize reads.
 */
#include "nlp/common/internal/wordid_simple_fingerprint_map.h"

#include <string>

#include "gtest/gtest.h"
#include "nlp/common/internal/fingerprint_vocab_info.pb.h"
#include "nlp/common/internal/thumbprint.h"

namespace {

std::string Spec(int num_bits, bool mask_digits, const std::string& function) {
  nlp::FingerprintVocabInfoProtocol info;
  info.set_num_bits(num_bits);
  info.set_mask_digits(mask_digits);
  info.set_fingerprint_function(function);
  return info.SerializeAsString();
}

TEST(ThumbprintTest, KnownValues) {
  EXPECT_EQ(Thumbprint("abc", 3, 0), 0xa60d425111fd6928ULL);
  // With seed 0 and length 0 both lanes start at 0, nothing is mixed in, and each cross mix keeps
  // 0.
  EXPECT_EQ(Thumbprint("", 0, 0), 0u);
  // Whole 32-bit blocks go alternately to the two lanes, the tail to the
  // second; these values were worked out apart from this code.
  EXPECT_EQ(Thumbprint("abcd", 4, 0), 0x605322feb3b36dfeULL);
  EXPECT_EQ(Thumbprint("abcdefgh", 8, 0), 0xbb68521390c0476cULL);
  // Eleven bytes are two whole words plus a 3-byte tail, so both lanes and the tail switch all
  // take part.
  EXPECT_EQ(Thumbprint("abcdefghijk", 11, 0), 0x04c3439693028b91ULL);
  const std::string long_word = "a much longer word of many blocks";
  EXPECT_EQ(Thumbprint(long_word.data(), long_word.size(), 0), 0x4155200d325976d7ULL);
  // Bytes above 0x7f enter the tail unsigned.
  EXPECT_EQ(Thumbprint("caf\xc3\xa9", 5, 0), 0x26daa640f2b5fa24ULL);
}

TEST(WordIdSimpleFingerprintMapTest, DefaultsAndKnownIds) {
  WordIdSimpleFingerprintMap map(Spec(31, true, "Thumbprint"));
  EXPECT_EQ(map.WordId("abc"), 243400856u);
  // The empty word hashes to 0, and 5 + 0 % 2147483643 = 5, the lowest id that is not reserved.
  EXPECT_EQ(map.WordId(""), 5u);
  // The defaults of the description are 31 bits and masking on.
  nlp::FingerprintVocabInfoProtocol defaults;
  defaults.set_fingerprint_function("Thumbprint");
  // Only the function name is set, so the bit count and masking come from the message's field
  // defaults.
  WordIdSimpleFingerprintMap default_map(defaults.SerializeAsString());
  EXPECT_EQ(default_map.WordId("abc"), 243400856u);
  EXPECT_EQ(default_map.WordId("2019"), default_map.WordId("1984"));
}

TEST(WordIdSimpleFingerprintMapTest, DigitMasking) {
  WordIdSimpleFingerprintMap masked(Spec(31, true, "Thumbprint"));
  EXPECT_EQ(masked.WordId("2019"), masked.WordId("1984"));
  // Both words become "####" before hashing, so they match the literal masked form.
  EXPECT_EQ(masked.WordId("2019"), masked.WordId("####"));
  // One digit is below the two-digit threshold, so these words are hashed as written.
  EXPECT_NE(masked.WordId("a1"), masked.WordId("a2"));
  EXPECT_EQ(masked.WordId("3.14"), masked.WordId("#.##"));
  WordIdSimpleFingerprintMap plain(Spec(31, false, "Thumbprint"));
  EXPECT_NE(plain.WordId("2019"), plain.WordId("1984"));
  const uint64_t h = Thumbprint("2019", 4, 0);
  // 2147483643 is 2^31 - 1 - 4, the number of ids that are not reserved with 31 bits.
  EXPECT_EQ(plain.WordId("2019"), 5 + h % 2147483643u);
}

TEST(WordIdSimpleFingerprintMapTest, MultiBlockInputsStayInRange) {
  // With 3 bits max_id_ is 7, so every word lands in 5..7 through hash % 3.
  WordIdSimpleFingerprintMap map(Spec(3, true, "Thumbprint"));
  const std::string words[] = {"a", "ab", "abcd", "abcdefg", "abcdefgh",
                               "a much longer word of many blocks"};
  for (const std::string& word : words) {
    const uint32_t id = map.WordId(word);
    EXPECT_GE(id, 5u);
    EXPECT_LE(id, 7u);
    EXPECT_EQ(id, 5 + Thumbprint(word.data(), word.size(), 0) % 3);
  }
  WordIdSimpleFingerprintMap wide(Spec(31, true, "Thumbprint"));
  // Words of one block, two blocks, and two blocks plus a tail fix the lane alternation and the
  // tail handling in the ids.
  EXPECT_EQ(wide.WordId("abcd"), 1995623447u);
  EXPECT_EQ(wide.WordId("abcdefgh"), 1658027130u);
  EXPECT_EQ(wide.WordId("abcdefghijk"), 1117990775u);
}

TEST(WordIdSimpleFingerprintMapTest, RefusedSpecs) {
  WordIdSimpleFingerprintMap map;
  EXPECT_TRUE(map.Initialize(Spec(3, true, "Thumbprint")));
  // 2 bits gives max_id_ 3, which leaves no id above the reserved 0..4.
  EXPECT_FALSE(map.Initialize(Spec(2, true, "Thumbprint")));
  EXPECT_FALSE(map.Initialize(Spec(0, true, "Thumbprint")));
  EXPECT_FALSE(map.Initialize(Spec(33, true, "Thumbprint")));
  // The function name is compared case-sensitively.
  EXPECT_FALSE(map.Initialize(Spec(31, true, "thumbprint")));
  // Bytes that do not parse as the message make Initialize return false.
  EXPECT_FALSE(map.Initialize(std::string("\xff\xff", 2)));
  // After the refused specs, a valid 32-bit spec is still accepted by the same object.
  EXPECT_TRUE(map.Initialize(Spec(32, true, "Thumbprint")));
  // The spec constructor turns Initialize's false into a CHECK failure.
  EXPECT_DEATH(WordIdSimpleFingerprintMap(Spec(2, true, "Thumbprint")),
               "Initialization failed.");
}

}  // namespace
