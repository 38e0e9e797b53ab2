/*
 * Reads, checks and deletes one dictionary file, and builds the file names of a language pair.
 * Load reads the whole file into data and, when a digest is expected, compares its SHA-256 hex
 * text by exact string equality. Remove empties the buffer before it deletes the file.
 * DictFileName and BelongsToSource both switch on the kind, so they must agree on the two OCR
 * cache kinds.
 */
#include "translating/native_app/dictionary/dict_file.h"

#include "absl/strings/str_cat.h"
#include "absl/strings/string_view.h"
#include "base/file/file_helpers.h"
#include "security/util/sha256.h"

namespace translating::native_app::mergeddict {

int DictFile::Load() {
  if (!file::ReadFileToBuffer(path, &data)) return kLoadMissingFile;
  if (data.empty()) return kLoadBadDictionary;
  // An empty expected digest skips the hashing entirely, so the check costs nothing.
  if (expected_sha256.empty()) return kLoadOk;
  const std::string digest = security::Sha256Hex(absl::string_view(data.data(), data.size()));
  return digest == expected_sha256 ? kLoadOk : kLoadBadDictionary;
}

int DictFile::Remove() {
  // A path with no regular file counts as success, so Remove may be called any number of times.
  if (!Exists()) return kLoadOk;
  Clear();
  return file::RemoveFile(path) ? kLoadOk : kLoadCacheRemoveFailed;
}

bool DictFile::Exists() const {
  bool is_directory = false;
  return file::FileExists(path, &is_directory) && !is_directory;
}

bool DictFile::BelongsToSource(const std::string& lower, const std::string& higher,
                               const std::string& source, const std::string& target) const {
  switch (kind) {
    case kOcrCacheLowerFile:
      return source == lower;
    case kOcrCacheHigherFile:
      return source == higher;
    default:
      return true;
  }
}

std::string DictFileName(int kind, const std::string& lower, const std::string& higher,
                         const std::string& source, const std::string& version) {
  // For example lower "de", higher "en" and version "3" give the stem merged_dict_de_en_3, and
  // kind 1 with source "en" gives merged_dict_de_en_3_from_en.bin.
  const std::string stem = absl::StrCat("merged_dict_", lower, "_", higher, "_", version);
  switch (kind) {
    case kBothFile:
      return absl::StrCat(stem, "_both.bin");
    case kFromSourceFile:
      return absl::StrCat(stem, "_from_", source, ".bin");
    case kUpdateFile:
      return absl::StrCat(stem, "_update.bin");
    case kOcrCacheLowerFile:
      return absl::StrCat(stem, "_ocrfrom_", lower, ".bin");
    case kOcrCacheHigherFile:
      return absl::StrCat(stem, "_ocrfrom_", higher, ".bin");
    default:
      return "";
  }
}

}  // namespace translating::native_app::mergeddict
