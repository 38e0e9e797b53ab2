// Random texts of every kind through the preprocessor: no abort, no
// sanitizer report, and every token slices the text on character starts.
#include <atomic>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "nlp/preproc/upp2/testing/process_text_check.h"
#include "util/utf8/internal/char32.h"
#include "util/utf8/internal/encodingutils.h"

namespace nlp {
namespace universal_preprocessor {
namespace {

// Code points drawn from the blocks the pipeline treats specially.
char32 RandomCodepoint(std::mt19937* rng) {
  static const std::vector<std::pair<char32, char32>> kRanges = {
      {0x20, 0x7E},     {0x00, 0x1F},     {0xA0, 0x24F},    {0x370, 0x52F},  {0x530, 0x58F},
      {0x600, 0x6FF},   {0x900, 0x97F},   {0xD00, 0xD7F},   {0xE00, 0xEFF},  {0x1000, 0x109F},
      {0x1360, 0x1368}, {0x2000, 0x206F}, {0x3000, 0x30FF}, {0x3100, 0x312F}, {0x4E00, 0x4E80},
      {0xAC00, 0xAC40}, {0xFE50, 0xFE6F}, {0xFF00, 0xFFEF}, {0x1F600, 0x1F64F}, {0xD800, 0xDFFF},
  };
  const auto& range = kRanges[(*rng)() % kRanges.size()];
  return range.first + static_cast<char32>((*rng)() % (range.second - range.first + 1));
}

std::string RandomText(std::mt19937* rng, bool raw_bytes) {
  const int length = static_cast<int>((*rng)() % 40);
  std::string text;
  for (int i = 0; i < length; ++i) {
    if (raw_bytes) {
      text += static_cast<char>((*rng)() % 256);
    } else if ((*rng)() % 8 == 0) {
      static const char* const kPieces[] = {" ", ".", ",", "<br>", "<a x>", "@", "#", "http://",
                                            "12", ":", "/", "'", "-", "\xff", "\xe3\x81"};
      text += kPieces[(*rng)() % (sizeof(kPieces) / sizeof(kPieces[0]))];
    } else {
      // Surrogates come out as their 3-byte encodings (ill-formed UTF-8).
      const char32 cp = RandomCodepoint(rng);
      if (cp >= 0xD800 && cp <= 0xDFFF) {
        text += static_cast<char>(0xE0 | (cp >> 12));
        text += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (cp & 0x3F));
      } else {
        text += EncodingUtils::EncodeUTF8(&cp, 1);
      }
    }
  }
  return text;
}

// Runs first in this binary: the singleton, the script override map, the
// domain set and the e-mail grammar are all built by concurrent first calls.
TEST(ProcessTextPropertyTest, ConcurrentFirstUse) {
  const char* const kTexts[] = {"www.example.com x", "john@example.com y", "ก中 12.",
                                "あー U.S. #tag"};
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 50; ++round) {
        std::string error;
        if (!fixtures::CheckProcessText(26, kTexts[(t + round) % 4], &error)) ++failures;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures, 0);
}

TEST(ProcessTextPropertyTest, RandomTextsSliceTheCallersText) {
  std::mt19937 rng(20261214);
  const int kLanguages[] = {0, 5, 6, 8, 16, 19, 26, 41, 103, 164};
  for (int round = 0; round < 3000; ++round) {
    const std::string text = RandomText(&rng, round % 3 == 0);
    const int language = kLanguages[round % (sizeof(kLanguages) / sizeof(kLanguages[0]))];
    std::string error;
    ASSERT_TRUE(fixtures::CheckProcessText(language, text, &error))
        << error << " language " << language << " round " << round;
  }
}

TEST(ProcessTextPropertyTest, LongTokens) {
  std::string error;
  const std::string long_word(65536, 'x');
  EXPECT_TRUE(fixtures::CheckProcessText(0, long_word, &error)) << error;
  std::string mixed;
  while (mixed.size() < 65536) mixed += "ab\u4E2D,\u0E01.\xff";
  EXPECT_TRUE(fixtures::CheckProcessText(26, mixed, &error)) << error;
}

}  // namespace
}  // namespace universal_preprocessor
}  // namespace nlp
