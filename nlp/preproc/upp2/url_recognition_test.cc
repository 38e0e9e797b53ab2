/*
 * Table tests for IsValidUrl, IsGoodUrl and IsDottedQuad, plus a check on the shape of the
 * compiled-in suffix list that the domain set depends on.
 */
#include "nlp/preproc/upp2/url_recognition.h"

#include <string>
#include <vector>

#include "absl/strings/str_split.h"
#include "gtest/gtest.h"

namespace nlp {
namespace universal_preprocessor {
namespace {

TEST(UrlRecognitionTest, IsValidUrl) {
  struct Case {
    const char* text;
    bool valid;
  } cases[] = {
      {"http://example.com", true},
      {"HTTPS://EXAMPLE.COM/a?b", true},
      {"example.com", false},
      {"  ftp://files.example.org/x  ", true},
      {"http://example.uk", true},
      {"http://example.xx", false},
      {"http://example.co_m", false},
      {"http://example.nato", true},
      {"http://1.2.3.4", true},
      {"http://999.2.3.4/path", true},
      {"http://1.2.3.4.5", false},
      {"http://[2001:db8::1]:8080/x", true},
      {"http://[::]", true},
      {"http://[1:2]", false},
      {"http://[1:2:3:4:5:6:7:8:9:0]", false},
      {"http://[::1", false},
      {"http://exa mple.com", false},
      {"http://example..com", false},
      {"http://example.com#frag", false},
      {"http://example.com:8080/x", true},
      {"android-app://abcd", true},
      {"ios-app://abc", false},
      {"android-app://", false},
      {"/usr/bin", true},
      {"../x", true},
      {"./", true},
      {".", false},
      {"..", false},
      {"", false},
      {"http://abc.", true},
      {"http://abc..", false},
      {"http://.example.com", false},
      {"http://exam!ple.com", false},
  };
  // The cases reach each branch: scheme and case, blanks, country codes and suffix labels, IPv4
  // and IPv6 hosts, ports, app schemes, relative paths, and empty or doubled trailing dots.
  for (const Case& c : cases) EXPECT_EQ(IsValidUrl(c.text), c.valid) << c.text;
}

TEST(UrlRecognitionTest, IsGoodUrlRetriesWithScheme) {
  EXPECT_TRUE(IsGoodUrl("example.com"));
  EXPECT_TRUE(IsGoodUrl("www.example.de/path"));
  // Passes because the empty last label left by the trailing dot is in the suffix set.
  EXPECT_TRUE(IsGoodUrl("abc."));
  EXPECT_FALSE(IsGoodUrl("example.xx"));
  EXPECT_FALSE(IsGoodUrl("ab."));  // fewer than four bytes after the scheme
  EXPECT_FALSE(IsGoodUrl("example.com,"));
}

TEST(UrlRecognitionTest, IsDottedQuad) {
  EXPECT_TRUE(IsDottedQuad("1.2.3.4", 5));
  // Nothing follows last_dot, so the last label is empty.
  EXPECT_FALSE(IsDottedQuad("1.2.3.", 5));
  EXPECT_FALSE(IsDottedQuad("1.2.3.4.5", 7));
  // Sixteen bytes exceed the fifteen-byte limit before the dots are counted.
  EXPECT_FALSE(IsDottedQuad("1111.2222.3333.4", 14));
}

TEST(UrlRecognitionTest, CompiledInSuffixListShape) {
  // Exactly two empty lines, the first and the last, mean no blank line inside the list, so the
  // empty label comes only from its edges; the "//" check rules out comment lines left in the
  // list.
  const absl::string_view list = PublicSuffixListText();
  ASSERT_GE(list.size(), 2u);
  EXPECT_EQ(list.front(), '\n');
  EXPECT_EQ(list.back(), '\n');
  std::vector<absl::string_view> lines = absl::StrSplit(list, '\n');
  int empty = 0;
  for (absl::string_view line : lines) {
    empty += line.empty();
    EXPECT_EQ(line.find("//"), absl::string_view::npos) << line;
  }
  EXPECT_EQ(empty, 2);
}

}  // namespace
}  // namespace universal_preprocessor
}  // namespace nlp
