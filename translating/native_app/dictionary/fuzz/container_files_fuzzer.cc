// Fuzz entry point: whole dictionary container files through validation and
// segment collection, and a refused set through the diagnosis of why. The first byte holds flags: bit 0 repairs the file
// length, the file checksums and every segment checksum first (so the
// fuzzer reaches the checks behind them), bit 1 is the direction; the rest
// is up to four files joined by fuzz::kFileSeparator.
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "translating/native_app/dictionary/container_diagnosis.h"
#include "translating/native_app/dictionary/container_format.h"
#include "translating/native_app/dictionary/container_validation.h"
#include "translating/native_app/dictionary/dict_segments.h"
#include "translating/native_app/dictionary/fuzz/fuzz_input.h"
#include "translating/native_app/dictionary/testing/container_writer.h"

namespace mergeddict = translating::native_app::mergeddict;

namespace {

// Sets the file length to the file's size and recomputes the checksums of
// the segments (walked by their length fields, as clamped as the reader
// would) and of the file.
void RepairChecksums(std::string* file) {
  if (file->size() < mergeddict::kFileHeaderSize) return;
  mergeddict::WriteU32(reinterpret_cast<uint8_t*>(&(*file)[0]) + mergeddict::kFileLengthOffset,
                       static_cast<uint32_t>(file->size()));
  size_t at = mergeddict::kFileHeaderSize;
  while (file->size() - at >= mergeddict::kCommonHeaderSize) {
    mergeddict::fixtures::RefreshSegmentChecksum(file, static_cast<uint32_t>(at));
    uint64_t length = mergeddict::ReadU32(reinterpret_cast<const uint8_t*>(file->data()) + at +
                                          mergeddict::kSegmentLengthOffset);
    if (length < mergeddict::kCommonHeaderSize) break;
    at += length;
    if (at > file->size()) break;
  }
  mergeddict::fixtures::RefreshFileChecksum(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t flags = data[0];
  std::vector<std::string> files = mergeddict::fuzz::SplitFiles(
      absl::string_view(reinterpret_cast<const char*>(data) + 1, size - 1), 4);
  if (flags & 1) {
    for (std::string& file : files) RepairChecksums(&file);
  }
  // Each file in a buffer of exactly its size, so reads past it are caught.
  std::vector<std::vector<uint8_t>> buffers;
  std::vector<mergeddict::DictBuffer> views;
  buffers.reserve(files.size());
  for (const std::string& file : files) {
    buffers.emplace_back(file.begin(), file.end());
    views.push_back({buffers.back().data(), static_cast<uint32_t>(buffers.back().size())});
  }
  std::ostream quiet(nullptr);
  std::vector<mergeddict::SegmentEntry> table;
  if (!mergeddict::ValidateContainers(views, &table, quiet)) {
    // What a failed load says about the files: a refused set always has a
    // finding, and it names one of the files.
    const auto finding = mergeddict::DiagnoseContainers(views);
    if (!finding.has_value() || finding->file >= views.size()) __builtin_trap();
    return 0;
  }
  mergeddict::DictSegments segments;
  mergeddict::CollectDictSegments(table, (flags >> 1) & 1, &segments);
  return 0;
}
