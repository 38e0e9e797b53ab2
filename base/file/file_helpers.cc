/*
 * Reads whole files into memory and answers existence and type questions, trying an installed
 * AssetManager first and the file system second. Every file open is non-blocking and
 * close-on-exec. Reading goes through OpenRegularFile, which rejects anything that is not a
 * regular file or is larger than INT32_MAX bytes, and gives a reason in text. Failures report
 * through an optional why string by way of Fail, and outputs change only when a call succeeds.
 * Descriptors are closed on every path, either by ScopedFd or explicitly.
 */
#include "base/file/file_helpers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <cstdint>
#include <cstdio>
#include <limits>

#include "base/file/asset_manager.h"
#include "base/logging.h"

namespace file {
namespace {

const char* AssetName(const std::string& path) {
  const char* name = path.c_str();
  // Assets are named relative to the package, so one leading slash is dropped: "/a/b" becomes
  // "a/b".
  return name[0] == '/' ? name + 1 : name;
}

bool Fail(std::string* why, const std::string& reason) {
  // why may be null; returning false lets callers write return Fail(...).
  if (why != nullptr) *why = reason;
  return false;
}

// Closes the descriptor when it goes out of scope.
class ScopedFd {
 public:
  explicit ScopedFd(int fd) : fd_(fd) {}
  ~ScopedFd() {
    if (fd_ >= 0) close(fd_);
  }
  ScopedFd(const ScopedFd&) = delete;
  ScopedFd& operator=(const ScopedFd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Opens for reading without waiting for a writer at a named pipe's other
// end (O_NONBLOCK), so that the type can be checked before any read.
int OpenForReading(const std::string& path) {
  int fd;
  do {
    // Retries only when a signal interrupted the open; any other error returns -1 and leaves errno
    // set for the caller's message.
    fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Opens `path` without blocking and checks that it is a regular file of a
// size a buffer can hold: the descriptor then, -1 with *why otherwise.
int OpenRegularFile(const std::string& path, struct stat* st, std::string* why) {
  const int fd = OpenForReading(path);
  if (fd < 0) {
    Fail(why, "cannot be opened: " + base::logging_internal::ErrnoText(errno));
    return -1;
  }
  std::string reason;
  // The checks run in order (examinable, then regular, then size), and the first one that fails
  // supplies the reason.
  if (fstat(fd, st) != 0) {
    reason = "cannot be examined: " + base::logging_internal::ErrnoText(errno);
  } else if (!S_ISREG(st->st_mode)) {
    reason = NotRegularFileReason(st->st_mode);
  } else if (st->st_size < 0 || st->st_size > std::numeric_limits<int32_t>::max()) {
    reason = "is too large (more than 2 GiB)";
  }
  if (reason.empty()) return fd;
  // The descriptor is closed on every failure, so callers own only the descriptor that is
  // returned.
  close(fd);
  Fail(why, reason);
  return -1;
}

// True when an installed AssetManager holds `path`.
bool IsAsset(const std::string& path) {
  AssetManager* assets = GetAssetManager();
  if (assets == nullptr) return false;
  // Probes by opening and closing the asset; nothing is read.
  void* asset = assets->Open(AssetName(path), kAssetModeBuffer);
  if (asset == nullptr) return false;
  assets->Close(asset);
  return true;
}

}  // namespace

std::string NotRegularFileReason(mode_t mode) {
  // Directories, pipes, sockets and character or block devices each get their own wording; any
  // other kind gets the unknown text.
  const char* kind = "is of an unknown kind";
  if (S_ISDIR(mode)) kind = "is a directory";
  if (S_ISFIFO(mode)) kind = "is a named pipe";
  if (S_ISSOCK(mode)) kind = "is a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) kind = "is a device";
  return std::string(kind) + ", not a regular file";
}

bool CheckRegularFile(const std::string& path, std::string* why) {
  // An asset counts as a regular file with no size check; otherwise the file is opened and closed
  // only to run the checks.
  if (IsAsset(path)) return true;
  struct stat st;
  const int fd = OpenRegularFile(path, &st, why);
  if (fd < 0) return false;
  close(fd);
  return true;
}

bool ReadFileToBuffer(const std::string& path, std::vector<char>* out, std::string* why) {
  CHECK_NOTNULL(out);
  // Once the asset opens, the result comes from the asset alone: a null buffer or an out-of-range
  // length fails without trying the file system. Only an asset that fails to open falls through to
  // the file.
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
      // The asset is closed before returning in both outcomes, and out changes only on success.
      return ok || Fail(why, "is an asset that cannot be read");
    }
  }
  struct stat st;
  const ScopedFd fd(OpenRegularFile(path, &st, why));
  if (fd.get() < 0) return false;
  // The size comes once from fstat, so bytes appended after the fstat are not read, and a file
  // that reports size 0 yields an empty buffer without any read.
  std::vector<char> block(static_cast<size_t>(st.st_size));
  size_t got = 0;
  while (got < block.size()) {
    const ssize_t n = read(fd.get(), block.data() + got, block.size() - got);
    // An interrupted read consumes nothing, so it is simply retried.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Fail(why, "cannot be read: " + base::logging_internal::ErrnoText(errno));
    // A file that shrank while it was read would leave bytes undefined.
    if (n == 0) return Fail(why, "shrank while it was read");
    got += static_cast<size_t>(n);
  }
  // The swap happens only after a full read, so out stays untouched on any failure.
  out->swap(block);
  return true;
}

bool ReadFileToString(const std::string& path, std::string* out, std::string* why) {
  CHECK_NOTNULL(out);
  std::vector<char> buffer;
  if (!ReadFileToBuffer(path, &buffer, why)) return false;
  // out is assigned only after the read succeeds; on failure it keeps its old contents.
  out->assign(buffer.begin(), buffer.end());
  return true;
}

bool FileExists(const std::string& path, bool* is_directory) {
  // Cleared up front, so it stays false for assets and for missing paths.
  if (is_directory != nullptr) *is_directory = false;
  if (AssetManager* assets = GetAssetManager()) {
    if (void* asset = assets->Open(AssetName(path), kAssetModeBuffer)) {
      assets->Close(asset);
      return true;
    }
  }
  // Existence here means the path can be opened for reading: a path that is present but unreadable
  // reports false, while a directory opens and sets is_directory.
  const ScopedFd fd(OpenForReading(path));
  if (fd.get() < 0) return false;
  struct stat st;
  // A failed fstat leaves is_directory false but still returns true.
  if (is_directory != nullptr) *is_directory = fstat(fd.get(), &st) == 0 && S_ISDIR(st.st_mode);
  return true;
}

// Uses the file system only and never consults assets; remove also deletes an empty directory.
bool RemoveFile(const std::string& path) { return remove(path.c_str()) == 0; }

bool WriteFile(const std::string& path, const char* data, size_t len) {
  FILE* f = fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  // A zero length skips fwrite, so data may be null in that case.
  const size_t written = len == 0 ? 0 : fwrite(data, 1, len, f);
  // fclose flushes buffered bytes, so a write error may show up only there; success needs every
  // byte written and a clean close.
  const bool closed = fclose(f) == 0;
  return written == len && closed;
}

}  // namespace file
