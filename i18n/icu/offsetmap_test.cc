/*
 * Tests OffsetMap record kinds, the merging of adjacent copies, copying and clearing of a map, and
 * composition of two maps, including a mismatched pair that is not logged. It also tests that
 * kelpicu::ErrorCode logs only failures still set at scope end and that assertSuccess is fatal.
 */
#include "i18n/icu/offsetmap.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "i18n/icu/errorcode.h"
#include "i18n/icu/testing/offset_map_test_util.h"

namespace {

using offset_map_testing::EditsText;

TEST(OffsetMapTest, RecordsAndZeroLengthRecords) {
  OffsetMap map;
  map.Copy(0);
  map.Insert(0);
  map.Delete(0);
  // Zero-length records add nothing, so the text stays empty.
  EXPECT_EQ("", EditsText(map));
  map.Copy(2);
  map.Copy(1);
  map.Insert(2);
  map.Delete(1);
  map.Replace(2, 3);
  // Copy(2) and Copy(1) merge into C3, and lengthDelta is +2 from I2, -1 from D1 and +1 from R2,3.
  EXPECT_EQ("C3 I2 D1 R2,3", EditsText(map));
  EXPECT_EQ(2, map.edits().lengthDelta());
  OffsetMap copy(map);
  EXPECT_EQ(EditsText(map), EditsText(copy));
  EXPECT_EQ(&map, OffsetMapClearIfPresent(&map));
  EXPECT_EQ("", EditsText(map));
  EXPECT_EQ(nullptr, OffsetMapClearIfPresent(nullptr));
}

TEST(OffsetMapTest, Compose) {
  OffsetMap base, diff, result;
  EXPECT_TRUE(OffsetMap::ComposeOffsetMap(&diff, &base, &result));
  EXPECT_EQ("", EditsText(result));

  base.Copy(3);
  base.Delete(3);  // 6 -> 3
  diff.Copy(3);
  diff.Insert(1);  // 3 -> 4
  // base maps 6 bytes to 3 and diff maps those 3 bytes to 4, so the composed map must total 6 old
  // and 4 new bytes.
  EXPECT_TRUE(OffsetMap::ComposeOffsetMap(&diff, &base, &result));
  icu::Edits::Iterator it = result.edits().getCoarseIterator();
  int32_t old_total = 0, new_total = 0;
  UErrorCode status = U_ZERO_ERROR;
  while (it.next(status)) {
    old_total += it.oldLength();
    new_total += it.newLength();
  }
  EXPECT_EQ(6, old_total);
  EXPECT_EQ(4, new_total);

  OffsetMap wrong;
  wrong.Copy(4);
  testing::internal::CaptureStderr();
  // wrong expects 4 intermediate bytes but base yields only 3, so the composition is rejected.
  EXPECT_FALSE(OffsetMap::ComposeOffsetMap(&wrong, &base, &result));
  EXPECT_EQ("", testing::internal::GetCapturedStderr());  // the mismatch is not logged
}

TEST(ErrorCodeTest, LogsFailuresOnly) {
  testing::internal::CaptureStderr();
  {
    kelpicu::ErrorCode ok;
    kelpicu::ErrorCode warning;
    warning.set(U_USING_DEFAULT_WARNING);
    kelpicu::ErrorCode reset;
    reset.set(U_MEMORY_ALLOCATION_ERROR);
    // reset returns the code it held and clears it, so nothing is logged when the object goes out
    // of scope.
    EXPECT_EQ(U_MEMORY_ALLOCATION_ERROR, reset.reset());
  }
  EXPECT_EQ("", testing::internal::GetCapturedStderr());
  testing::internal::CaptureStderr();
  {
    kelpicu::ErrorCode failed;
    failed.set(U_ILLEGAL_ARGUMENT_ERROR);
  }
  const std::string log = testing::internal::GetCapturedStderr();
  // A failure still set at scope end logs a single line that starts with 'E', names the source
  // file and ends with the status name.
  EXPECT_NE(std::string::npos, log.find("errorcode.cc:"));
  EXPECT_NE(std::string::npos, log.find("] U_ILLEGAL_ARGUMENT_ERROR\n"));
  EXPECT_EQ('E', log[0]);
}

TEST(ErrorCodeDeathTest, AssertSuccessIsFatal) {
  EXPECT_DEATH(
      {
        kelpicu::ErrorCode e;
        e.set(U_INVALID_FORMAT_ERROR);
        e.assertSuccess();
      },
      "U_INVALID_FORMAT_ERROR");
}

}  // namespace
