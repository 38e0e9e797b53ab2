// DictFile: one file of a merged dictionary, read whole into memory.
//
// Kinds: 0 "_both", 1 "_from_<src>", 2 unused (no path), 3 "_update" in the
// dictionary directory; 4 and 5 the OCR caches of the lower and the higher
// language code in the cache directory.
// Load(): 1 when the file cannot be read or is no regular file (a named
//   pipe, a directory, a device: refused without blocking), 2 when it is
//   empty or its SHA-256 digest differs from expected_sha256 (exact
//   lower-case hex; empty means no check), else 0.
// Remove(): 0 when no such regular file exists; else clears data and
//   deletes the file: 0, or 7 when the deletion fails.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_DICT_FILE_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_DICT_FILE_H_

#include <string>
#include <vector>

#include "translating/native_app/dictionary/load_result.h"

namespace translating::native_app::mergeddict {

enum DictFileKind : int {
  kBothFile = 0,
  kFromSourceFile = 1,
  // Kept so that the kinds keep their numbers (the file names and the order
  // of the records depend on them); it names no file.
  kUnusedFile = 2,
  kUpdateFile = 3,
  kOcrCacheLowerFile = 4,
  kOcrCacheHigherFile = 5,
};
inline constexpr int kNumDictFileKinds = 6;

struct DictFile {
  std::vector<char> data;
  int kind = 0;
  std::string path;
  std::string expected_sha256;

  int Load();
  int Remove();
  // The path names an existing file that is not a directory.
  bool Exists() const;
  void Clear() { data.clear(); }
  bool IsEmpty() const { return data.empty(); }
  bool IsOcrCache() const { return kind == kOcrCacheLowerFile || kind == kOcrCacheHigherFile; }
  // Kinds 0-3 always; an OCR cache only for the source language's side.
  bool BelongsToSource(const std::string& lower, const std::string& higher,
                       const std::string& source, const std::string& target) const;
};

// File name of `kind` for the pair (lower, higher), or "" for kind 2.
std::string DictFileName(int kind, const std::string& lower, const std::string& higher,
                         const std::string& source, const std::string& version);

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_DICT_FILE_H_
