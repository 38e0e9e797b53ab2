/*
 * Checks chillu normalisation and ReplaceAllWithOffsetMap through the offsets they leave. Each
 * test maps positions in the rewritten text back to source positions.
 */
#include "nlp/preproc/upp2/normalization_utils.h"

#include <string>

#include "gtest/gtest.h"
#include "i18n/icu/testing/offset_map_test_util.h"

namespace nlp {
namespace universal_preprocessor {
namespace {

// Maps a byte index of the edited text back to the source through the fine edit iterator. An ICU
// error fails the test.
int32_t SourceOf(const OffsetMap& map, int32_t destination) {
  icu::Edits::Iterator it = map.edits().getFineIterator();
  UErrorCode status = U_ZERO_ERROR;
  const int32_t source = it.sourceIndexFromDestinationIndex(destination, status);
  EXPECT_TRUE(U_SUCCESS(status));
  return source;
}

// Pa is 3 bytes and the old sequence is 9, so 12 bytes become 6. The new chillu at 3 leads back to
// 3, and the end at 6 leads back to 12.
TEST(NormalizationUtilsTest, ChilluKeepsOffsetsLeadingBack) {
  std::string text = "\u0D2A\u0D28\u0D4D\u200D";  // pa + old chillu n
  OffsetMap map;
  map.Copy(static_cast<int32_t>(text.size()));
  NormalizeMalayalamChillus(&text, &map);
  EXPECT_EQ(text, "\u0D2A\u0D7B");
  EXPECT_EQ(SourceOf(map, 3), 3);
  EXPECT_EQ(SourceOf(map, 6), 12);
}

// The base map is D2 C6. Destination 2, the 'y' of "xbyb", leads back past the 2 deleted bytes, x
// and AA, to 5.
TEST(NormalizationUtilsTest, ComposesWithEarlierEdits) {
  // An earlier step deleted a 2-byte prefix; the replacement follows it.
  std::string text = "xAAyAA";
  OffsetMap map;
  map.Delete(2);
  map.Copy(6);
  ReplaceAllWithOffsetMap("AA", "b", &text, &map);
  EXPECT_EQ(text, "xbyb");
  EXPECT_EQ(offset_map_testing::EditsText(map), "D2 C1 I1 D2 C1 I1 D2");
  EXPECT_EQ(SourceOf(map, 2), 5);
}

// Virama without the joiner is left alone and the map stays one copy. A null map is also accepted.
TEST(NormalizationUtilsTest, UntouchedWithoutOldSequences) {
  const std::string plain = "\u0D28\u0D4D abc";  // virama without the joiner
  std::string text = plain;
  OffsetMap map;
  map.Copy(static_cast<int32_t>(text.size()));
  NormalizeMalayalamChillus(&text, &map);
  EXPECT_EQ(text, plain);
  EXPECT_EQ(offset_map_testing::EditsText(map), "C" + std::to_string(plain.size()));

  std::string all = "\u0D23\u0D4D\u200D\u0D33\u0D4D\u200D";
  NormalizeMalayalamChillus(&all, nullptr);
  EXPECT_EQ(all, "\u0D7A\u0D7E");
}

TEST(NormalizationUtilsDeathTest, InvalidUtf8IsFatal) {
  std::string text("\xff", 1);
  EXPECT_DEATH(NormalizeMalayalamChillus(&text, nullptr), "Invalid UTF-8");
}

}  // namespace
}  // namespace universal_preprocessor
}  // namespace nlp
