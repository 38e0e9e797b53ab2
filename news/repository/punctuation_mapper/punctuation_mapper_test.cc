#include "news/repository/punctuation_mapper/punctuation_mapper.h"

#include <string>

#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace {

// Runs first in this program: the table is built on the first call.
TEST(PunctuationMapperTest, FirstCallLogsOnce) {
  testing::internal::CaptureStderr();
  MapPunctuation("x");
  MapPunctuation("\xE3\x80\x82");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_THAT(err, testing::HasSubstr("] Initialized punctuation mapper"));
  EXPECT_EQ(err.find("Initialized"), err.rfind("Initialized"));
}

TEST(PunctuationMapperTest, MapsCharacters) {
  struct Case {
    const char* from;
    const char* to;
  } cases[] = {
      {"\xE2\x80\x9C", "\""},  // U+201C left double quotation mark
      {"\xEF\xBD\xA2", "\""},  // U+FF62 halfwidth left corner bracket
      {"\xEF\xBC\x88", "("},   // U+FF08
      {"\xE3\x80\x82", "."},   // U+3002 ideographic full stop
      {"\xE2\x94\x8C", "-"},   // U+250C: the later row wins over "+"
      {"\xE2\x95\x90", "="},   // U+2550: the later row wins over "-"
      {"\xE3\x80\x9B", "]"},   // U+301B: the later row wins over "="
      {"\xE2\x80\xB5", "`"},   // U+2035: the later row wins over the quote
      {"\xE2\x80\xA6", ":"},   // U+2026 horizontal ellipsis
      {"\xEF\xBB\xBF", ""},    // U+FEFF
      {"\xFF\xFE", ""},
      {"\xFE\xFF", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MapPunctuation(c.from), c.to) << c.from;
  }
}

TEST(PunctuationMapperTest, UnmappedInputComesBackAsItself) {
  for (const std::string s : {std::string("a"), std::string("."), std::string("\xE4\xB8\x80"),
                              std::string("\xEF\xBC\x88\xEF\xBC\x88"), std::string(),
                              std::string("\0", 1), std::string("\xE2\x80")}) {
    absl::string_view mapped = MapPunctuation(s);
    EXPECT_EQ(mapped.data(), s.data());
    EXPECT_EQ(mapped.size(), s.size());
  }
}

TEST(PunctuationMapperTest, MappedResultOutlivesArgument) {
  absl::string_view mapped;
  {
    std::string key = "\xEF\xBC\x9F";  // U+FF1F fullwidth question mark
    mapped = MapPunctuation(key);
    key.assign("zzz");
  }
  EXPECT_EQ(mapped, "?");
}

}  // namespace
