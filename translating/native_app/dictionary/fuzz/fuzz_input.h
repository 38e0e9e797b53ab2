// Helpers of the reader fuzz targets: views of the fuzz input as segments.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_FUZZ_FUZZ_INPUT_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_FUZZ_FUZZ_INPUT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "absl/strings/string_view.h"

#include "translating/native_app/dictionary/container_format.h"

namespace translating::native_app::mergeddict::fuzz {

// The whole input as one segment row (its length is the input's size).
inline SegmentEntry WholeInput(const uint8_t* data, size_t size) {
  return SegmentEntry{data, static_cast<uint32_t>(size), 0};
}

// The input cut into segments by the u32 length at offset 8 of each, which
// is clamped to what remains (at least 16 bytes per segment).
inline std::vector<SegmentEntry> SplitSegments(const uint8_t* data, size_t size) {
  std::vector<SegmentEntry> segments;
  size_t at = 0;
  while (size - at >= kCommonHeaderSize && segments.size() < kMaxSegments) {
    uint64_t length = ReadU32(data + at + kSegmentLengthOffset);
    if (length < kCommonHeaderSize) length = kCommonHeaderSize;
    if (length > size - at) length = size - at;
    segments.push_back({data + at, static_cast<uint32_t>(length), static_cast<uint32_t>(at)});
    at += length;
  }
  return segments;
}

// Whole container files in one input: the files joined by this line.
inline constexpr absl::string_view kFileSeparator = "\n--next-container-file--\n";

inline std::string JoinFiles(const std::vector<std::string>& files) {
  return absl::StrJoin(files, kFileSeparator);
}

// At most `max_files` pieces; the last one keeps any further separators.
inline std::vector<std::string> SplitFiles(absl::string_view input, int max_files) {
  return absl::StrSplit(input, absl::MaxSplits(kFileSeparator, max_files - 1));
}

}  // namespace translating::native_app::mergeddict::fuzz

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_FUZZ_FUZZ_INPUT_H_
