// Fuzz entry point: whole dictionaries through the loader with the library's
// own engines. The files are written to a private directory and loaded by
// MergedDictionary::Load (validation, the state, the OCR cache built,
// written and loaded, the retry without caches), then translated once with
// every answer asked for. The first byte holds flags: bit 0 repairs the
// file lengths and checksums first (so the input reaches the state's own
// checks), bit 1 turns neural translation on, bit 2 loads the reverse
// direction (es to en), bit 3 takes a fourth piece as the source language's
// OCR cache file (else the loader builds one); the rest is the files joined
// by fuzz::kFileSeparator.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/file/file_helpers.h"
#include "translating/native_app/dictionary/container_format.h"
#include "translating/native_app/dictionary/dict_file.h"
#include "translating/native_app/dictionary/fuzz/fuzz_input.h"
#include "translating/native_app/dictionary/language_codes.h"
#include "translating/native_app/dictionary/merged_dictionary.h"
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

// The process's own directory for the files of one input at a time.
const std::string& WorkDir() {
  static const std::string* const dir = [] {
    char tmpl[] = "/tmp/state_fuzzer.XXXXXX";
    auto* path = new std::string(mkdtemp(tmpl) != nullptr ? tmpl : "");
    if (!path->empty()) {
      atexit([] { rmdir(WorkDir().c_str()); });
    }
    return path;
  }();
  return *dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || WorkDir().empty()) return 0;
  const uint8_t flags = data[0];
  const bool with_cache = flags & 8;
  std::vector<std::string> files = mergeddict::fuzz::SplitFiles(
      absl::string_view(reinterpret_cast<const char*>(data) + 1, size - 1), with_cache ? 4 : 3);
  if (flags & 1) {
    for (std::string& file : files) RepairChecksums(&file);
  }
  const bool reverse = flags & 4;
  const std::string src = reverse ? "es" : "en";
  const std::string trg = reverse ? "en" : "es";
  // Missing pieces stay missing files (load code 1).
  const int kinds[] = {mergeddict::kBothFile, mergeddict::kFromSourceFile, mergeddict::kUpdateFile,
                       reverse ? mergeddict::kOcrCacheHigherFile : mergeddict::kOcrCacheLowerFile};
  std::vector<std::string> written;
  for (int kind : {mergeddict::kOcrCacheLowerFile, mergeddict::kOcrCacheHigherFile}) {
    written.push_back(
        mergeddict::JoinPath(WorkDir(), mergeddict::DictFileName(kind, "en", "es", src, "25")));
  }
  for (size_t i = 0; i < files.size() && i < 4; ++i) {
    written.push_back(
        mergeddict::JoinPath(WorkDir(), mergeddict::DictFileName(kinds[i], "en", "es", src, "25")));
    file::WriteFile(written.back(), files[i].data(), files[i].size());
  }

  translating::offline::service::DictSpec spec;
  spec.set_source_language(src);
  spec.set_target_language(trg);
  spec.set_version("25");
  spec.set_dictionary_dir(WorkDir());
  spec.set_cache_dir(WorkDir());
  spec.set_enable_nmt(flags & 2);
  {
    mergeddict::MergedDictionary dictionary(spec);
    if (dictionary.Load() == 0) {
      translating::offline::service::TranslateRequest request;
      request.set_text("Hello world. The cat eats. hcgwvnoujaesif");
      request.set_split_sentences(true);
      request.set_want_transliteration(true);
      request.set_want_lexicon(true);
      dictionary.Translate(request, false);
      request.set_text("hello");
      dictionary.Translate(request, false);
    }
  }
  for (const std::string& path : written) unlink(path.c_str());
  return 0;
}
