// Writes the seed corpora of the reader fuzz targets into <dir>/<target>/,
// every seed made by the payload and container writers.
#include <filesystem>
#include <string>
#include <vector>

#include "translating/native_app/dictionary/container_format.h"
#include "translating/native_app/dictionary/fuzz/fuzz_input.h"
#include "translating/native_app/dictionary/segment_fields.h"
#include "translating/native_app/dictionary/testing/container_writer.h"
#include "translating/native_app/dictionary/testing/segment_payload_writer.h"
#include "translating/native_app/dictionary/testing/synthetic_dictionary.h"
#include "translating/offline/rapid_response/rapid_response_rules.pb.h"
#include "util/fuzzing/seed_files.h"

namespace mergeddict = translating::native_app::mergeddict;
namespace fixtures = translating::native_app::mergeddict::fixtures;
namespace offline = translating::offline;

namespace {

// The file is named seed_<index> in dir/target. Callers combine results with ok &=, which does not
// short-circuit, so one failed write makes the run fail but the seeds after it are still written.
bool Write(const std::filesystem::path& dir, const std::string& target, int index,
           const std::string& bytes) {
  return util::fuzzing::WriteSeed((dir / target).string(), "seed_" + std::to_string(index), bytes);
}

// The segment's bytes as stored in the table, copied into a string.
std::string SegmentBytes(const mergeddict::SegmentEntry& seg) {
  return std::string(reinterpret_cast<const char*>(seg.segment), seg.length);
}

// A writer-made segment of `type` whose ids run from firstnum `first` up to nextnum `next`.
std::string Segment(uint16_t type, uint32_t first, uint32_t next, const std::string& payload) {
  fixtures::SegmentSpec spec;
  spec.type = type;
  spec.firstnum = first;
  spec.nextnum = next;
  spec.payload = payload;
  return fixtures::BuildSegment(spec);
}

}  // namespace

bool WriteSeeds(const std::string& root) {
  const std::filesystem::path dir(root);
  bool ok = true;
  const auto small = fixtures::BuildSyntheticDictionary(40, 3);
  const std::vector<mergeddict::SegmentEntry>& segs = small->segments.entries();
  // Returns the first segment of that type, or an empty string when there is none; the seed is
  // then an empty file.
  auto of_type = [&](uint32_t type) {
    for (const auto& seg : segs) {
      if (mergeddict::SegmentTypeOf(seg) == type) return SegmentBytes(seg);
    }
    return std::string();
  };

  // Word lists.
  const fixtures::EncodingSpec latin = fixtures::LatinEncoding({0xE9}, {{0xE9, 'e'}});
  const fixtures::WordListBuild words =
      fixtures::BuildWordList({"a", "hello", "Hello", "caf\x80", "world", "hi"}, 2, &latin);
  ok &= Write(dir, "word_list_fuzzer", 0, Segment(mergeddict::kSharedWordsLangA, 2, words.nextnum, words.payload));
  ok &= Write(dir, "word_list_fuzzer", 1, of_type(mergeddict::kSharedWordsLangA));
  // A list layout written by hand rather than built from words, stored as a segment with ids 2 to
  // 9.
  fixtures::ListLayout odd;
  odd.blocks = {{2, 0, 16, 0}, {4, 32, 0, 0}};
  odd.end_bit_offset = 64;
  odd.area = "abcdefgh";
  ok &= Write(dir, "word_list_fuzzer", 2, Segment(mergeddict::kSharedWordsLangA, 2, 9, fixtures::ListPayload(odd)));

  // Encodings with text behind them.
  fixtures::SegmentSpec enc;
  enc.type = mergeddict::kEncoding;
  enc.payload = fixtures::EncodingPayload(latin);
  // Encoding seeds are the segment followed directly by text bytes. Seed 2 has text and no segment
  // at all.
  ok &= Write(dir, "encoding_fuzzer", 0, fixtures::BuildSegment(enc) + "h\xc3\xa9llo w\xe1\xba\x9e");
  enc.payload = fixtures::EncodingPayload(fixtures::TwoByteEncoding({0x00, 0x4E, 0x0E}));
  ok &= Write(dir, "encoding_fuzzer", 1,
              fixtures::BuildSegment(enc) + "\xe4\xb8\xad\xe4\xb8\x80 \xe0\xb8\x81x\xe4");
  ok &= Write(dir, "encoding_fuzzer", 2, "short text only");

  // C2C bodies: flags, text length, text, body.
  const std::string body = fixtures::C2CPayload({{'x', 'X'}}, {{'y', 'Y'}},
                                               {{('a' << 16) | 'b', ('A' << 16) | 'B'}},
                                               {{('c' << 16) | 'd', ('C' << 16) | 'D'}});
  // The literal is split at "\x05" "a" because "\x05a" would be read as one hex escape. That gives
  // flags 3, text length 5, then the 5 bytes "a bxy": 7 bytes before the body.
  ok &= Write(dir, "c2c_fuzzer", 0, std::string("\x03\x05" "a bxy", 7) + body);
  // The length 6 is needed because the literal starts with a NUL, which would end a char* copy at
  // once. The string is flags 0, text length 4, then 4 text bytes. The literal is split so that
  // the 'c' does not join the hex escape. Twelve zero bytes follow the body.
  ok &= Write(dir, "c2c_fuzzer", 1, std::string("\x00\x04" "cd \xe4", 6) + body + std::string(12, '\0'));

  // Bit-packed lists.
  ok &= Write(dir, "bit_list_fuzzer", 0, of_type(mergeddict::kPhrasesLangB));
  ok &= Write(dir, "bit_list_fuzzer", 1, of_type(mergeddict::kNgramsLangB));
  ok &= Write(dir, "bit_list_fuzzer", 2, of_type(mergeddict::kTranslatesLangA));
  // A hand-built bit list with its own packed field widths and one block of variable fields over
  // 32 bytes of 0x01.
  const uint32_t widths = fixtures::PackFieldWidths(4, 6, 2, 3, 3);
  std::vector<fixtures::Field> variable = {{2, 3}, {5, 6}, {0, 6}, {1, 3}, {7, 3}, {1, 6}};
  ok &= Write(dir, "bit_list_fuzzer", 3,
              Segment(mergeddict::kPhrasesLangB, 2, 4,
                      fixtures::BitListPayload(widths, {fixtures::BitBlock{2, 27, 0, {variable}}},
                                              std::string(32, '\x01'))));

  // Whole dictionaries.
  std::string all;
  // Every segment back to back, with no container header.
  for (const auto& seg : segs) all += SegmentBytes(seg);
  ok &= Write(dir, "dictionary_lookups_fuzzer", 0, all);
  const auto other = fixtures::BuildSyntheticDictionary(15, 11);
  all.clear();
  for (const auto& seg : other->segments.entries()) all += SegmentBytes(seg);
  ok &= Write(dir, "dictionary_lookups_fuzzer", 1, all);

  // Container files, behind the flags byte (bit 0 repairs checksums, bit 1
  // is the direction): the synthetic dictionary in one file, split over two
  // files, and with its checksums cleared for the repairing mode.
  auto container = [&](size_t from, size_t to) {
    fixtures::ContainerWriter writer("en", "es");
    for (size_t i = from; i < to && i < segs.size(); ++i) writer.AddRawSegment(SegmentBytes(segs[i]));
    return writer.Finish();
  };
  const std::string whole = container(0, segs.size());
  // Flags 0: no repair, forward direction, one file.
  ok &= Write(dir, "container_files_fuzzer", 0, std::string(1, '\0') + whole);
  // Flags 2 (the other direction) with the segments split at half the count, e.g. 9 segments go as
  // 0–3 and 4–8.
  ok &= Write(dir, "container_files_fuzzer", 1,
              "\x02" + mergeddict::fuzz::JoinFiles({container(0, segs.size() / 2),
                                                     container(segs.size() / 2, segs.size())}));
  // Both the 4-byte file checksum and the first segment's checksum (that segment starts at
  // kFileHeaderSize) are spoiled. Without bit 0's repair, both checks fail on this seed.
  std::string cleared = whole;
  for (size_t at = mergeddict::kFileChecksumOffset; at < mergeddict::kFileChecksumOffset + 4; ++at) {
    cleared[at] = '\0';
  }
  cleared[mergeddict::kFileHeaderSize + mergeddict::kSegmentChecksumOffset] ^= 1;
  ok &= Write(dir, "container_files_fuzzer", 2, "\x01" + cleared);

  // Rule files, behind the byte that picks the rule set.
  offline::FallbackToPBRules fallback;
  // One rule limits source words and the other matches a substring.
  fallback.add_rules()->set_max_src_words(3);
  fallback.add_rules()->mutable_sub_str_match_rule()->set_source_pattern("quick");
  // std::string(1, '\0') is needed because the literal "\0" would read as an empty C string and
  // add no byte.
  ok &= Write(dir, "rapid_response_fuzzer", 0, std::string(1, '\0') + fallback.SerializeAsString());
  offline::NMTRapidResponseRules nmt;
  auto* rule = nmt.add_rules();
  rule->set_source("quick brown");
  rule->set_bad_target("schnelle braune");
  rule->set_good_target("flinke braune");
  rule->set_attention_threshold(0.2f);
  // Byte 1 selects the neural rule set and byte 2 the speech one.
  ok &= Write(dir, "rapid_response_fuzzer", 1, "\x01" + nmt.SerializeAsString());
  offline::STTRapidResponseRules stt;
  auto* answer = stt.add_rules();
  answer->set_source("the quick brown fox");
  answer->set_target("der schnelle braune Fuchs");
  ok &= Write(dir, "rapid_response_fuzzer", 2, "\x02" + stt.SerializeAsString());
  // False if any single seed could not be written.
  return ok;
}

int main(int argc, char** argv) {
  return util::fuzzing::SeedWriterMain(argc, argv, &WriteSeeds);
}
