/*
 * Checks the load-time registration order of the two spaces, the generic space's names, messages
 * and canonical codes including out-of-range values, and the POSIX space's canonical code for
 * every errno from 0 to 126.
 */
#include "base/error_space.h"

#include <cerrno>
#include <map>
#include <vector>

#include "gtest/gtest.h"

namespace util {
namespace {

TEST(ErrorSpaceTest, BothSpacesRegisteredAtLoadInOrder) {
  const std::vector<ErrorSpaceGetter> spaces = RegisteredErrorSpaces();
  ASSERT_GE(spaces.size(), 2u);
  // Expects the generic getter first and the POSIX getter second, the order in which the two
  // initialisers are defined in error_space.cc.
  EXPECT_EQ(spaces[0], &GenericErrorSpace);
  EXPECT_EQ(spaces[1], &PosixErrorSpace);
  EXPECT_EQ(GenericErrorSpace()->space_name(), "generic");
  EXPECT_EQ(PosixErrorSpace()->space_name(), "util::PosixErrorSpace");
}

TEST(ErrorSpaceTest, GenericMessagesAndCanonicalCodes) {
  const ErrorSpace* space = GenericErrorSpace();
  const std::map<int, std::string> messages = {
      {0, "OK"},      {1, "cancelled"}, {13, "internal"}, {16, "unauthenticated"},
      {17, "17"},     {19, "19"},       {20, "unknown"},  {-1, "-1"}};
  for (const auto& [code, text] : messages) EXPECT_EQ(space->message(code), text) << code;
  EXPECT_EQ(space->canonical_code(16), 16);
  // 20 has a named message but no canonical code of its own, so it maps to UNKNOWN.
  EXPECT_EQ(space->canonical_code(20), UNKNOWN);
  EXPECT_EQ(space->canonical_code(-1), UNKNOWN);
  EXPECT_STREQ(CanonicalCodeName(8), "RESOURCE_EXHAUSTED");
  EXPECT_STREQ(CanonicalCodeName(99), "UNKNOWN");
}

TEST(ErrorSpaceTest, PosixCanonicalCodesCoverEveryErrno) {
  const std::map<int, std::vector<int>> groups = {
      {OK, {0}},
      {CANCELLED, {125}},
      {INVALID_ARGUMENT, {7, 14, 22, 25, 29, 33, 36, 60, 84, 88, 89, 91, 92}},
      {DEADLINE_EXCEEDED, {62, 110}},
      {NOT_FOUND, {2, 3, 6, 19, 123}},
      {ALREADY_EXISTS, {17, 76, 99, 114}},
      {PERMISSION_DENIED, {1, 13, 30, 126}},
      {RESOURCE_EXHAUSTED, {12, 23, 24, 28, 31, 61, 63, 87, 105, 122}},
      {FAILED_PRECONDITION,
       {9, 10, 15, 16, 20, 21, 26, 32, 39, 49, 77, 98, 106, 107, 108, 120}},
      {ABORTED, {35, 116}},
      {OUT_OF_RANGE, {27, 34, 44, 75}},
      {UNIMPLEMENTED, {18, 38, 65, 93, 94, 95, 96, 97}},
      {UNAVAILABLE, {4, 11, 37, 64, 67, 70, 100, 101, 102, 103, 104, 111, 112, 113}},
  };
  std::map<int, int> expected;
  // Every errno starts as UNKNOWN and the groups overwrite their own values, so each value missing
  // from the groups is checked to map to UNKNOWN.
  for (int e = 0; e <= 126; ++e) expected[e] = UNKNOWN;
  for (const auto& [canonical, errnos] : groups) {
    for (int e : errnos) expected[e] = canonical;
  }
  const ErrorSpace* space = PosixErrorSpace();
  for (const auto& [e, canonical] : expected) {
    EXPECT_EQ(space->canonical_code(e), canonical) << "errno " << e;
  }
  // Symbolic names tie the numeric table to this platform's errno values.
  EXPECT_EQ(space->canonical_code(ETIMEDOUT), DEADLINE_EXCEEDED);
  EXPECT_EQ(space->canonical_code(EAGAIN), UNAVAILABLE);
  EXPECT_EQ(space->canonical_code(127), UNKNOWN);
  EXPECT_EQ(space->canonical_code(-1), UNKNOWN);
  // The POSIX message is the system's errno text.
  EXPECT_EQ(space->message(ENOENT), "No such file or directory");
}

}  // namespace
}  // namespace util
