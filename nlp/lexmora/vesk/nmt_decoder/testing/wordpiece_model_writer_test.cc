// The writer's bytes, computed by hand from the wire format.
#include "nlp/lexmora/vesk/nmt_decoder/testing/wordpiece_model_writer.h"

#include <string>

#include "gtest/gtest.h"

namespace morva_nmt::fixtures {
namespace {

// Each value is narrowed to char, keeping its low 8 bits, so 0xFF stands for the byte 255.
std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

// An empty repeated field writes nothing, but reserved_int and unit_separator are set by default,
// so both still appear: tag 0x08 (field 1, varint) with 1, and tag 0x32 (field 6, bytes) with
// length 0.
TEST(WordPieceModelWriterTest, MinimalModel) {
  WordPieceModelParts parts;
  parts.reserved_int = 1;
  EXPECT_EQ(SerializeWordPieceModel(parts), Bytes({0x08, 0x01, 0x32, 0x00}));
}

TEST(WordPieceModelWriterTest, EveryFieldInNumberOrder) {
  WordPieceModelParts parts;
  parts.reserved_int = -1;
  parts.units = {{"a", 3}};
  parts.symbols = {{3, "a", 7}};
  parts.merges = {{3, 4, 5}};
  parts.opaque_entries = {"\x01"};
  parts.unit_separator = "#";
  parts.exceptions = {"x"};
  parts.exception_regexes = {"y"};
  // -1 is sign-extended to 64 bits, so its varint takes ten bytes. A unit nests its text as field
  // 1 and its id as field 2. A symbol nests its id, then text and value inside a field-2 message.
  // A merge nests left and right in a field-1 message, then merged as field 2.
  const std::string expected =
      Bytes({0x08, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}) +  // 1: -1
      Bytes({0x12, 0x05, 0x0A, 0x01, 'a', 0x10, 0x03}) +                            // 2
      Bytes({0x1A, 0x09, 0x08, 0x03, 0x12, 0x05, 0x0A, 0x01, 'a', 0x10, 0x07}) +    // 3
      Bytes({0x22, 0x08, 0x0A, 0x04, 0x08, 0x03, 0x10, 0x04, 0x10, 0x05}) +         // 4
      Bytes({0x2A, 0x01, 0x01, 0x32, 0x01, '#', 0x3A, 0x01, 'x', 0x42, 0x01, 'y'});  // 5-8
  EXPECT_EQ(SerializeWordPieceModel(parts), expected);
}

}  // namespace
}  // namespace morva_nmt::fixtures
