#include "base/file/file_helpers.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <limits>

#include "base/file/asset_manager.h"
#include "base/logging.h"

namespace file {
namespace {

const char* AssetName(const std::string& path) {
  const char* name = path.c_str();
  return name[0] == '/' ? name + 1 : name;
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

bool ReadFileToBuffer(const std::string& path, std::vector<char>* out) {
  CHECK_NOTNULL(out);
  if (AssetManager* assets = GetAssetManager()) {
    if (void* asset = assets->Open(AssetName(path), kAssetModeBuffer)) {
      const void* buffer = assets->GetBuffer(asset);
      const int64_t length = assets->GetLength(asset);
      const bool ok = buffer != nullptr && length >= 0 &&
                      length <= std::numeric_limits<int32_t>::max();
      if (ok) {
        const char* bytes = static_cast<const char*>(buffer);
        out->assign(bytes, bytes + length);
      }
      assets->Close(asset);
      return ok;
    }
  }
  // A directory may open as a stream on some systems but has no content.
  if (IsDirectory(path)) return false;
  FILE* f = fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  long size = -1;
  if (fseek(f, 0, SEEK_END) == 0) size = ftell(f);
  if (size < 0 || size > std::numeric_limits<int32_t>::max() ||
      fseek(f, 0, SEEK_SET) != 0) {
    fclose(f);
    return false;
  }
  std::vector<char> block(static_cast<size_t>(size));
  const size_t got = size == 0 ? 0 : fread(block.data(), 1, block.size(), f);
  fclose(f);
  // A file that shrank while it was read would leave bytes undefined.
  if (got != block.size()) return false;
  out->swap(block);
  return true;
}

bool ReadFileToString(const std::string& path, std::string* out) {
  CHECK_NOTNULL(out);
  std::vector<char> buffer;
  if (!ReadFileToBuffer(path, &buffer)) return false;
  out->assign(buffer.begin(), buffer.end());
  return true;
}

bool FileExists(const std::string& path, bool* is_directory) {
  if (is_directory != nullptr) *is_directory = false;
  if (AssetManager* assets = GetAssetManager()) {
    if (void* asset = assets->Open(AssetName(path), kAssetModeBuffer)) {
      assets->Close(asset);
      return true;
    }
  }
  FILE* f = fopen(path.c_str(), "r");
  if (f == nullptr) return false;
  fclose(f);
  if (is_directory != nullptr) *is_directory = IsDirectory(path);
  return true;
}

bool RemoveFile(const std::string& path) { return remove(path.c_str()) == 0; }

bool WriteFile(const std::string& path, const char* data, size_t len) {
  FILE* f = fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const size_t written = len == 0 ? 0 : fwrite(data, 1, len, f);
  const bool closed = fclose(f) == 0;
  return written == len && closed;
}

}  // namespace file
