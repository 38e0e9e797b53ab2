/*
 * Pins the behaviour of the generated service messages. The checks cover full type names, the
 * enable_nmt default of true that is not written while unset and comes back after Clear, and a
 * request's wire bytes. They also cover how odd bool and enum values parse and round-trip, and
 * that deterministic serialisation writes the checksum map sorted by key. Serialize goes through a
 * CodedOutputStream so the deterministic flag can be set for each call.
 */
#include <string>

#include "google/protobuf/io/coded_stream.h"
#include "google/protobuf/io/zero_copy_stream_impl_lite.h"
#include "gtest/gtest.h"
#include "translating/offline/service.pb.h"

namespace translating::offline::service {
namespace {

std::string Serialize(const DictSpec& spec, bool deterministic) {
  std::string out;
  {
    google::protobuf::io::StringOutputStream raw(&out);
    google::protobuf::io::CodedOutputStream coded(&raw);
    coded.SetSerializationDeterministic(deterministic);
    spec.SerializeToCodedStream(&coded);
  }
  return out;
}

TEST(ServiceProtoTest, TypeNamesAndDefaults) {
  EXPECT_EQ(TranslateRequest().GetTypeName(), "translating.offline.service.TranslateRequest");
  EXPECT_EQ(TranslateResponse::LexiconItem().GetTypeName(),
            "translating.offline.service.TranslateResponse.LexiconItem");
  EXPECT_EQ(DictSpec().GetTypeName(), "translating.offline.service.DictSpec");

  DictSpec spec;
  EXPECT_TRUE(spec.enable_nmt());
  // The getter reports the default true while the field is absent, so serialising writes nothing.
  EXPECT_FALSE(spec.has_enable_nmt());
  EXPECT_EQ(spec.SerializeAsString(), "");
  spec.set_enable_nmt(false);
  // Clear restores the declared default, not false.
  spec.Clear();
  EXPECT_TRUE(spec.enable_nmt());
}

TEST(ServiceProtoTest, WireForm) {
  TranslateRequest request;
  request.set_text("hi");
  request.set_split_sentences(true);
  EXPECT_EQ(request.SerializeAsString(), std::string("\x0a\x02hi\x28\x01", 6));

  // Bools encoded as varint 2 read as true.
  ASSERT_TRUE(request.ParseFromString(std::string("\x10\x02\x18\x02", 4)));
  EXPECT_TRUE(request.spare_flag());
  EXPECT_TRUE(request.want_transliteration());
  // A field absent from the input reads as false.
  EXPECT_FALSE(request.want_lexicon());

  // A status outside 0..9 is kept as an unknown field and written back.
  TranslateResponse response;
  const std::string bytes("\x20\x0c", 2);
  ASSERT_TRUE(response.ParseFromString(bytes));
  EXPECT_FALSE(response.has_status());
  // The getter falls back to the default while the bytes stay as an unknown field, so serialising
  // gives the input back unchanged.
  EXPECT_EQ(response.status(), 0);
  EXPECT_EQ(response.SerializeAsString(), bytes);
}

TEST(ServiceProtoTest, ChecksumMapDeterministicOrder) {
  DictSpec a;
  (*a.mutable_file_checksum_map())["b"] = "2";
  (*a.mutable_file_checksum_map())["a"] = "1";
  // Entries inserted as "b" then "a" come out as "a" then "b" with deterministic output.
  const std::string det = Serialize(a, true);
  EXPECT_EQ(det, std::string("\x5a\x06\x0a\x01" "a\x12\x01" "1"
                             "\x5a\x06\x0a\x01" "b\x12\x01" "2", 16));
  DictSpec b;
  ASSERT_TRUE(b.ParseFromString(det));
  EXPECT_EQ(b.file_checksum_map().at("a"), "1");
  EXPECT_EQ(b.file_checksum_map().size(), 2u);
}

}  // namespace
}  // namespace translating::offline::service
