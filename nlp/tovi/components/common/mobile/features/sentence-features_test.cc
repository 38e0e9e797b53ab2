/*
 * Tests FeatureHash32 against known values, CharNgramExtractor on ASCII, multi-byte and broken
 * UTF-8, and the word-byte, offset and hashed-char-ngrams features run through a full
 * SentenceExtractor. The Extractor helper parses a feature string, sets it up and initializes it,
 * and At() returns each extracted feature as its type's base and value, so tests compare plain
 * pairs. Expected n-gram ids are either literal results or recomputed with Hash(), the feature's
 * seed and its modulus.
 */
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "nlp/tovi/components/common/mobile/features/char-ngram-extractor.h"
#include "nlp/tovi/components/common/mobile/features/feature-hash.h"
#include "nlp/tovi/components/common/mobile/sentence-features.h"
#include "platform/android/testing/log_capture.h"

namespace nlp_tovi {
namespace mobile {
namespace {

uint32_t Hash(const std::string& s, uint32_t seed) {
  return FeatureHash32(s.data(), s.size(), seed);
}

TEST(FeatureHash32Test, PublishedVectors) {
  // The hash suite's verification value for 32-bit MurmurHash2: hash the keys
  // 0, 0 1, ..., 0..254 with seeds 256, 255, ..., then hash the 256 results.
  std::string key, hashes;
  // key holds the bytes 0 to 255 in order; each round hashes its first i bytes with seed 256 - i.
  for (int i = 0; i < 256; ++i) key.push_back(static_cast<char>(i));
  for (int i = 0; i < 256; ++i) {
    const uint32_t h = FeatureHash32(key.data(), i, 256 - i);
    // Each 32-bit result is appended little-endian before the whole string is hashed once more.
    for (int b = 0; b < 4; ++b) hashes.push_back(static_cast<char>(h >> (8 * b)));
  }
  EXPECT_EQ(Hash(hashes, 0), 0x27864C1Eu);
  // Nothing is mixed for an empty input, so seed 0 gives 0.
  EXPECT_EQ(Hash("", 0), 0u);
  EXPECT_EQ(Hash("a", 0), 0x92685F5Eu);
  EXPECT_EQ(Hash("abcd", 0x9747B28C), 0xB11AB5F4u);
  EXPECT_NE(Hash("abc", 1), Hash("abc", 2));
}

std::vector<std::string> Ngrams(int n, const std::string& text) {
  std::vector<std::string> out;
  CharNgramExtractor(n).Extract(text.data(), text.size(), [&](const char* start, size_t length) {
    out.emplace_back(start, length);
  });
  return out;
}

TEST(CharNgramExtractorTest, CharactersFromLeadBytes) {
  using V = std::vector<std::string>;
  EXPECT_EQ(Ngrams(2, ""), V{});
  EXPECT_EQ(Ngrams(3, "ab"), V{});
  EXPECT_EQ(Ngrams(2, "abc"), (V{"ab", "bc"}));
  // Three 2-byte characters form one trigram that covers all 6 bytes.
  EXPECT_EQ(Ngrams(3, "\xC3\xA9\xC3\xA8\xC3\xAA"), (V{"\xC3\xA9\xC3\xA8\xC3\xAA"}));
  // The 3-byte character counts as one unigram.
  EXPECT_EQ(Ngrams(1, "a\xE4\xB8\x80" "b"), (V{"a", "\xE4\xB8\x80", "b"}));
  // A stray continuation byte counts as one character.
  EXPECT_EQ(Ngrams(2, "\x80" "a"), (V{"\x80" "a"}));
  // A truncated final character ends at the text's end.
  EXPECT_EQ(Ngrams(2, "a\xF0\x9F"), (V{"a\xF0\x9F"}));
  // A lone lead byte with nothing after it is a 1-byte character.
  EXPECT_EQ(Ngrams(1, "\xE4"), (V{"\xE4"}));
}

TEST(CharNgramExtractorDeathTest, SizeMustBePositive) {
  EXPECT_DEATH(CharNgramExtractor(0), "Check failed: ngram_size > 0");
}

Sentence MakeSentence(const std::vector<std::string>& words) {
  Sentence sentence;
  for (const std::string& word : words) sentence.add_token()->set_word(word);
  return sentence;
}

struct Extractor {
  SentenceExtractor extractor;
  TaskContext context;
  WorkspaceRegistry registry;
  bool ok;
  // The && chain stops at the first failing stage; workspaces are requested only when all three
  // succeed.
  explicit Extractor(const std::string& fel) {
    ok = extractor.Parse(fel) && extractor.Setup(&context) && extractor.Init(&context);
    if (ok) extractor.RequestWorkspaces(&registry);
  }
  // Takes the sentence by value because Preprocess needs a mutable one; the base tells which
  // feature type produced each value.
  std::vector<std::pair<int64_t, FeatureValue>> At(Sentence sentence, int focus) {
    WorkspaceSet workspaces;
    workspaces.Reset(registry);
    extractor.Preprocess(&workspaces, &sentence);
    FeatureVector features;
    extractor.FillFeatures(workspaces, sentence, focus, &features);
    std::vector<std::pair<int64_t, FeatureValue>> out;
    for (int i = 0; i < features.size(); ++i) {
      out.emplace_back(features.type(i)->base(), features.value(i));
    }
    return out;
  }
};

using Features = std::vector<std::pair<int64_t, FeatureValue>>;

TEST(SentenceFeaturesTest, OffsetWordByteAndBigramsOnASmallSentence) {
  Extractor e("offset(-1).word-byte hashed-char-ngrams(size=2)");
  ASSERT_TRUE(e.ok);
  ASSERT_EQ(e.extractor.feature_types_size(), 2);
  EXPECT_EQ(e.extractor.feature_types()[0]->name(), "offset(-1).word-byte");
  // 256 byte values plus the null value 256.
  EXPECT_EQ(e.extractor.feature_types()[0]->GetDomainSize(), 257);
  EXPECT_EQ(e.extractor.feature_types()[1]->name(), "hashed-char-ngrams(size=\"2\")");
  EXPECT_EQ(e.extractor.feature_types()[1]->GetDomainSize(), 10000);
  const Sentence sentence = MakeSentence({"ab", "cde"});
  // Bigram ids: MurmurHash2 with seed 0xBEEF, mod 10000.
  EXPECT_EQ(e.At(sentence, 0), (Features{{0, 256}, {1, 9766}}));
  EXPECT_EQ(e.At(sentence, 1), (Features{{0, 'a'}, {1, 2388}, {1, 1385}}));
  // At focus 2 the previous word gives 'c', and the bigram function, without use_outside, adds
  // nothing past the end.
  EXPECT_EQ(e.At(sentence, 2), (Features{{0, 'c'}}));
}

TEST(SentenceFeaturesTest, HashedCharNgramsTerminatorsAndOutside) {
  const Sentence sentence = MakeSentence({"ab", "a", "\xC3\xA9\xC3\xA8\xC3\xAA"});
  Extractor plain("hashed-char-ngrams");
  Extractor terminated(
      "hashed-char-ngrams(include_terminators=true,use_outside=true,id_dim=50)");
  ASSERT_TRUE(plain.ok && terminated.ok);
  // The default size is 3, so "ab" and "a" are too short.
  EXPECT_EQ(plain.At(sentence, 0).size(), 0u);
  EXPECT_EQ(plain.At(sentence, 1).size(), 0u);
  EXPECT_EQ(plain.At(sentence, 2),
            (Features{{0, Hash("\xC3\xA9\xC3\xA8\xC3\xAA", 0xBEEF) % 10000}}));
  EXPECT_EQ(terminated.At(sentence, 0),
            (Features{{0, Hash("^ab", 0xBEEF) % 50}, {0, Hash("ab$", 0xBEEF) % 50}}));
  EXPECT_EQ(terminated.At(sentence, 1), (Features{{0, Hash("^a$", 0xBEEF) % 50}}));
  // Outside either end the terminated function gives id_dim, 50, the extra value in its domain of
  // 51.
  EXPECT_EQ(terminated.At(sentence, 3), (Features{{0, 50}}));
  EXPECT_EQ(terminated.At(sentence, -1), (Features{{0, 50}}));
  EXPECT_EQ(terminated.extractor.feature_types()[0]->GetDomainSize(), 51);
  EXPECT_EQ(plain.At(sentence, 5).size(), 0u);
}

TEST(SentenceFeaturesTest, HashedCharNgramsBadSettings) {
  platform::ScopedAndroidLogCapture log;
  EXPECT_FALSE(Extractor("hashed-char-ngrams(size=0)").ok);
  EXPECT_EQ(log.CountContaining("Illegal n-gram size"), 1);
  EXPECT_FALSE(Extractor("hashed-char-ngrams(id_dim=0)").ok);
  EXPECT_EQ(log.CountContaining("Illegal id_dim"), 1);
  EXPECT_FALSE(Extractor("hashed-char-ngrams(id_dim=-1,use_outside=true)").ok);
  // The capture counts across the whole test, so the second id_dim failure makes 2.
  EXPECT_EQ(log.CountContaining("Illegal id_dim"), 2);
  // Feature names carry the model's text and are escaped in the log.
  EXPECT_FALSE(Extractor("hashed-char-ngrams(id_dim=0,x=\"a\nb\")").ok);
  EXPECT_EQ(log.CountContaining("hashed-char-ngrams(id_dim=\"0\",x=\"a\\nb\"): 0"), 1)
      << log.AllText();
  // -4 is not caught by Setup; the domain-size check refuses it instead.
  EXPECT_FALSE(Extractor("hashed-char-ngrams(id_dim=-4)").ok);
  EXPECT_EQ(log.CountContaining("Illegal domain size for feature hashed-char-ngrams(id_dim=\"-4\"): -4"),
            1);
}

TEST(SentenceFeaturesTest, WordByte) {
  const Sentence sentence = MakeSentence({"hello", "x"});
  struct Case {
    const char* fel;
    int focus;
    FeatureValue value;
  };
  // Negative arguments count from the end: -1 on "hello" is 'o', -5 is 'h', and -6 falls before
  // the start. 5 + 2147483646 and -5 - 2147483647 leave the int range, saturate, and still land
  // outside the sentence.
  const Case cases[] = {
      {"word-byte", 0, 'h'},       {"word-byte(-1)", 0, 'o'},    {"word-byte(4)", 0, 'o'},
      {"word-byte(5)", 0, 256},    {"word-byte(-5)", 0, 'h'},    {"word-byte(-6)", 0, 256},
      {"word-byte", 2, 256},       {"word-byte", -1, 256},       {"offset(1).word-byte", 0, 'x'},
      {"offset(2).word-byte", 0, 256},  {"offset(2147483646).word-byte", 5, 256},
      {"offset(-2147483647).word-byte", -5, 256},
  };
  for (const Case& c : cases) {
    Extractor e(c.fel);
    ASSERT_TRUE(e.ok) << c.fel;
    EXPECT_EQ(e.At(sentence, c.focus), (Features{{0, c.value}})) << c.fel << " @" << c.focus;
  }
  Sentence high = MakeSentence({"\xFF"});
  // 0xFF reads as 255 through unsigned char, not as a negative value.
  EXPECT_EQ(Extractor("word-byte").At(high, 0), (Features{{0, 255}}));
}

TEST(SentenceFeaturesTest, OffsetPastTheEnd) {
  const Sentence sentence = MakeSentence({"a", "b", "c"});
  Extractor e("offset(2) { word-byte hashed-char-ngrams(size=1,use_outside=true,id_dim=7) }");
  ASSERT_TRUE(e.ok);
  // Both nested functions move to focus 3, past the end: word-byte gives 256 and the n-gram
  // function its outside id 7.
  EXPECT_EQ(e.At(sentence, 1), (Features{{0, 256}, {1, 7}}));
  EXPECT_EQ(e.At(sentence, 0), (Features{{0, 'c'}, {1, Hash("c", 0xBEEF) % 7}}));
}

}  // namespace
}  // namespace mobile
}  // namespace nlp_tovi
