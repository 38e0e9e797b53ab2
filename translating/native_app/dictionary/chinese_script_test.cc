// Chinese script conversion and the C2C body check on writer-made bodies.
#include "translating/native_app/dictionary/chinese_script.h"

#include <string>

#include "gtest/gtest.h"
#include "translating/native_app/dictionary/container_format.h"
#include "translating/native_app/dictionary/testing/segment_payload_writer.h"

namespace translating::native_app::mergeddict {
namespace {

using fixtures::C2CPayload;

const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// Plain letters stand in for Chinese characters: the tables map code points.
class ChineseScriptTest : public ::testing::Test {
 protected:
  std::string Convert(const std::string& text, bool output_tables, bool bridge) {
    return ConvertChineseScript(Bytes(body_), static_cast<uint32_t>(body_.size()), text,
                                output_tables, bridge);
  }
  // Output tables: x -> X, q unchanged (to 0); pair (a, b) -> (A, B).
  // Input tables: y -> Y; pair (c, d) -> (C, D), pair (e, f) has value 0.
  std::string body_ = C2CPayload({{'q', 0}, {'x', 'X'}}, {{'y', 'Y'}},
                                 {{('a' << 16) | 'b', ('A' << 16) | 'B'}},
                                 {{('c' << 16) | 'd', ('C' << 16) | 'D'}, {('e' << 16) | 'f', 0}});
};

TEST_F(ChineseScriptTest, PairsBeforeSingles) {
  const struct {
    const char* in;
    bool output_tables;
    bool bridge;
    const char* out;
  } cases[] = {
      {"", true, true, ""},
      {"x", true, false, "X"},
      {"q", true, false, "q"},
      {"ab", true, false, "AB"},
      {"xab", true, false, "XAB"},
      {"abx", true, false, "ABX"},
      {"axb", true, false, "aXb"},
      {"ab", false, false, "ab"},
      {"cd", false, false, "CD"},
      {"ef", false, false, "ef"},  // value 0: no entry
      {"yx", false, false, "Yx"},
      // Bridge: a space between a pair keeps its place between the halves.
      {"a b", true, true, "A B"},
      {"a b", true, false, "a b"},
      {"x b", true, true, "X b"},
      {"a x", true, true, "a X"},
      {"a ", true, true, "a "},  // a trailing space is never skipped
      {"a  b", true, true, "a  b"},
      {"\xe4\xb8\xad", true, true, "\xe4\xb8\xad"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Convert(c.in, c.output_tables, c.bridge), c.out)
        << c.in << " " << c.output_tables << c.bridge;
  }
}

TEST_F(ChineseScriptTest, CheckAcceptsWriterBodiesAndPadding) {
  EXPECT_TRUE(CheckC2CSegment(Bytes(body_), body_.size()));
  std::string padded = body_ + std::string(12, '\0');
  EXPECT_TRUE(CheckC2CSegment(Bytes(padded), padded.size()));
  padded += std::string(4, '\0');
  EXPECT_FALSE(CheckC2CSegment(Bytes(padded), padded.size()));
  EXPECT_FALSE(CheckC2CSegment(Bytes(body_), body_.size() - 4));
  const std::string empty = C2CPayload({}, {}, {}, {});
  EXPECT_FALSE(CheckC2CSegment(Bytes(empty), empty.size()));  // L must exceed 32
  EXPECT_FALSE(CheckC2CSegment(nullptr, 0));
}

TEST_F(ChineseScriptTest, CheckRejectsWrongStartsAndCounts) {
  for (int field = 0; field < 8; ++field) {
    std::string bad = body_;
    WriteU32(reinterpret_cast<uint8_t*>(&bad[4 * field]), ReadU32(Bytes(bad) + 4 * field) + 1);
    EXPECT_FALSE(CheckC2CSegment(Bytes(bad), bad.size())) << field;
  }
  std::string huge = body_;
  WriteU32(reinterpret_cast<uint8_t*>(&huge[0]), 0xFFFFFFFFu);
  EXPECT_FALSE(CheckC2CSegment(Bytes(huge), huge.size()));
  // The conversion itself never reads a table that leaves the body.
  EXPECT_EQ(ConvertChineseScript(Bytes(huge), huge.size(), "xab", true, false), "xAB");
  WriteU32(reinterpret_cast<uint8_t*>(&huge[24]), 0xFFFFFFF0u);
  EXPECT_EQ(ConvertChineseScript(Bytes(huge), huge.size(), "xab", true, false), "xab");
  EXPECT_EQ(ConvertChineseScript(nullptr, 0, "ab", true, true), "ab");
}

}  // namespace
}  // namespace translating::native_app::mergeddict
