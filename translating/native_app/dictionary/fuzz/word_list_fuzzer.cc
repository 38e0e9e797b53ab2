// Word-list segment bytes in; look-ups by id and by coded word out.
#include <string>
#include <vector>

#include "translating/native_app/dictionary/fuzz/fuzz_input.h"
#include "translating/native_app/dictionary/nearby_lookup.h"
#include "translating/native_app/dictionary/segment_fields.h"
#include "translating/native_app/dictionary/testing/segment_payload_writer.h"
#include "translating/native_app/dictionary/word_lists.h"

using namespace translating::native_app::mergeddict;

namespace {

// Built once on the first call and then reused for every input. The segment string is allocated
// and never freed, so the bytes handed to Encoding::FromSegment stay in place for the whole run.
const Encoding& LatinEncoding() {
  static const std::string* segment = [] {
    fixtures::SegmentSpec spec;
    spec.type = kEncoding;
    spec.payload = fixtures::EncodingPayload(fixtures::LatinEncoding({0xE9}, {{0xE9, 'e'}}));
    return new std::string(fixtures::BuildSegment(spec));
  }();
  static const Encoding enc = Encoding::FromSegment(
      {reinterpret_cast<const uint8_t*>(segment->data()), static_cast<uint32_t>(segment->size()), 0});
  return enc;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const SegmentEntry seg = fuzz::WholeInput(data, size);
  const std::vector<SegmentEntry> lists = {seg};
  // The check's result is not used, so the look-ups below also run on segments that it rejects.
  CheckWordListSegment(seg);
  const uint32_t first = SegmentFirstNum(seg);
  std::vector<std::string> words;
  // Asks for 64 consecutive ids from the segment's first id and keeps each returned word for the
  // round trip below.
  for (uint32_t id = first; id < first + 64; ++id) words.push_back(WordBytesById(lists, id));
  // The largest id, far past any list.
  WordBytesById(lists, 0xFFFFFFFFu);
  // Each word read by id is fed back as a coded word.
  for (const std::string& w : words) LookupEncodedNearby(w, seg, LatinEncoding());
  // Fixed probes of different case and length that do not come from the list.
  for (const char* probe : {"a", "Hello", "hello", "caf\x80", "zzzzzzzzzzzzzzzz"}) {
    LookupEncodedNearby(probe, seg, LatinEncoding());
  }
  return 0;
}
