// Fuzz entry point: whole dictionaries through the dictionary state with
// the library's own engines, as a load does it (initialisation, the OCR
// cache built from the state and a second initialisation with it), then
// requests on both roads. The first byte holds flags: bit 0 repairs the
// file lengths and checksums first (so the input reaches the state's own
// checks), bit 1 turns neural translation on, bit 2 loads the reverse
// direction, bit 3 builds the OCR cache and initialises again with it; the
// rest is up to three files joined by fuzz::kFileSeparator.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "translating/native_app/dictionary/container_format.h"
#include "translating/native_app/dictionary/fuzz/fuzz_input.h"
#include "translating/native_app/dictionary/mergeddictstate.h"
#include "translating/native_app/dictionary/testing/container_writer.h"

namespace mergeddict = translating::native_app::mergeddict;

namespace {

void RepairChecksums(std::string* file) {
  if (file->size() < mergeddict::kFileHeaderSize) return;
  mergeddict::WriteU32(reinterpret_cast<uint8_t*>(&(*file)[0]) + mergeddict::kFileLengthOffset,
                       static_cast<uint32_t>(file->size()));
  size_t at = mergeddict::kFileHeaderSize;
  while (file->size() - at >= mergeddict::kCommonHeaderSize) {
    mergeddict::fixtures::RefreshSegmentChecksum(file, static_cast<uint32_t>(at));
    const uint64_t length = mergeddict::ReadU32(reinterpret_cast<const uint8_t*>(file->data()) +
                                                at + mergeddict::kSegmentLengthOffset);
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
      absl::string_view(reinterpret_cast<const char*>(data) + 1, size - 1), 3);
  if (flags & 1) {
    for (std::string& file : files) RepairChecksums(&file);
  }
  // Each file in its own 8-aligned buffer of exactly its size.
  std::vector<std::vector<uint8_t>> buffers;
  buffers.reserve(files.size());
  for (const std::string& file : files) buffers.emplace_back(file.begin(), file.end());

  const bool reverse = flags & 4;
  const std::string src = reverse ? "es" : "en";
  const std::string trg = reverse ? "en" : "es";
  mergeddict::MergedDictState state;
  state.Setup(src, trg, flags & 2, "", "", "");
  for (const auto& buffer : buffers) {
    state.AddFile(buffer.data(), static_cast<uint32_t>(buffer.size()));
  }
  if (!state.Init()) return 0;
  std::string cache;
  if (state.WriteOcrCache("en", "es", reverse ? 1 : 0, &cache) && (flags & 8)) {
    state.AddFile(reinterpret_cast<const uint8_t*>(cache.data()),
                  static_cast<uint32_t>(cache.size()));
    if (!state.Init()) return 0;
  }
  std::string translation, transliteration;
  std::multimap<std::string, std::string> lexicon;
  translating::offline::service::ExecutionInfo info;
  state.Translate(false, src, trg, "Hello world. The cat eats. hcgwvnoujaesif", true,
                  &translation, &transliteration, &info, &lexicon);
  state.Translate(false, src, trg, "hello", false, &translation, &transliteration, &info,
                  &lexicon);
  return 0;
}
