#include "nlp/morphology/compound_splitting/testing/compound_model_writer.h"

#include <string>

#include "gtest/gtest.h"

namespace nlp::fixtures {
namespace {

// Hand-computed values: Hash64StringWithSeed of the empty string is the
// seed 0x2b992ddfa23249d6 (low 40 bits 0xDFA23249D6); Fingerprint64("abc")
// is 0x01BDCAF41A9DBE85.
TEST(CompoundModelWriterTest, PinnedEntriesAndBytes) {
  EXPECT_EQ(CompoundVocabularyEntry("", 5), 0x000005DFA23249D6ull);
  EXPECT_EQ(CompoundExceptionEntry("ABC"), 0x1A9DBE85ull);
  EXPECT_EQ(CompoundVocabularyEntry("Haus", 9), CompoundVocabularyEntry("haus", 9));
  const std::string model =
      WriteCompoundModel({MakeCompoundVocabulary(5, 3, 20, {{"", 5}}, {"abc"})});
  const unsigned char expected[] = {
      0x0A, 0x16,                                            // vocabulary, 22 bytes
      0x08, 0x05,                                            // language 5
      0x12, 0x07, 0xD6, 0x93, 0xC9, 0x91, 0xFA, 0xBB, 0x01,  // entries, packed
      0x18, 0x03,                                            // min_part_length 3
      0x20, 0x14,                                            // max_part_length 20
      0x52, 0x05, 0x85, 0xFD, 0xF6, 0xD4, 0x01,              // exceptions, packed
  };
  EXPECT_EQ(model, std::string(reinterpret_cast<const char*>(expected), sizeof(expected)));
}

}  // namespace
}  // namespace nlp::fixtures
