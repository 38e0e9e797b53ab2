#include "tools/common/replace_file.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "absl/strings/str_cat.h"
#include "tools/common/flush_to_disk.h"

namespace tools {
namespace {

// The file a write to `path` lands in: the target of a symbolic link,
// otherwise the path itself.
std::string Destination(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

bool WriteAll(int fd, absl::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

bool ReplaceFile(const std::string& path, const std::string& option, absl::string_view bytes,
                 std::string* error) {
  const std::string target = Destination(path);
  const size_t slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : target.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string temp = absl::StrCat(dir, slash == std::string::npos ? "/." : ".", base, ".XXXXXX");
  const int fd = mkstemp(temp.data());
  if (fd < 0) {
    *error = absl::StrCat("cannot write ", path, " (--", option, "): ", strerror(errno));
    return false;
  }
  // mkstemp makes the file private; the output gets the usual mode.
  const mode_t mask = umask(0);
  umask(mask);
  bool ok = fchmod(fd, 0666 & ~mask) == 0 && WriteAll(fd, bytes) && fsync(fd) == 0;
  int saved = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  if (ok && rename(temp.c_str(), target.c_str()) == 0) {
    // The rename is an entry of the directory: flushed with it.
    std::string flush_error;
    if (FlushToDisk(dir, &flush_error)) return true;
    *error = absl::StrCat("cannot write ", path, " (--", option, "): ", flush_error);
    return false;
  }
  if (ok) saved = errno;
  unlink(temp.c_str());
  *error = absl::StrCat("cannot write ", path, " (--", option, "): ", strerror(saved));
  return false;
}

}  // namespace tools
