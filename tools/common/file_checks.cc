#include "tools/common/file_checks.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "absl/strings/str_cat.h"

namespace tools {
namespace {

bool Fail(const std::string& what, const std::string& path, const std::string& option,
          const std::string& reason, std::string* error) {
  *error = absl::StrCat(what, " ", path, " (--", option, "): ", reason);
  return false;
}

}  // namespace

bool CheckReadableFile(const std::string& path, const std::string& option, std::string* error) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Fail("cannot read", path, option, strerror(errno), error);
  struct stat st;
  const bool is_dir = fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
  close(fd);
  if (is_dir) return Fail("cannot read", path, option, "it is a directory, not a file", error);
  return true;
}

bool CheckWritableDirectory(const std::string& path, const std::string& option,
                            std::string* error) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    return Fail("output directory", path, option,
                absl::StrCat(strerror(errno), " (create it first)"), error);
  }
  if (!S_ISDIR(st.st_mode)) return Fail("output directory", path, option, "not a directory", error);
  if (access(path.c_str(), W_OK | X_OK) != 0) {
    return Fail("cannot write to output directory", path, option, strerror(errno), error);
  }
  return true;
}

bool CheckWritableFile(const std::string& path, const std::string& option, std::string* error) {
  struct stat st;
  if (stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return Fail("cannot write", path, option, "it is a directory", error);
    if (access(path.c_str(), W_OK) != 0) {
      return Fail("cannot write", path, option, strerror(errno), error);
    }
    return true;
  }
  const size_t slash = path.rfind('/');
  const std::string dir =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    return Fail("cannot write", path, option,
                absl::StrCat("its directory ", dir, " does not exist"), error);
  }
  if (access(dir.c_str(), W_OK | X_OK) != 0) {
    return Fail("cannot write", path, option, strerror(errno), error);
  }
  return true;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

}  // namespace tools
