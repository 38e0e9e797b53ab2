/*
 * Implements the path checks using stat and access only, opening nothing, so a named pipe or
 * device is judged by its mode without blocking. Each failure writes one message naming the path
 * and the option into *error and returns false. Reason texts come from strerror, from fixed
 * phrases, or from the file:: helpers for non-regular files.
 */
#include "tools/common/file_checks.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "absl/strings/str_cat.h"
#include "base/file/file_helpers.h"

namespace tools {
namespace {

// Builds "what path (--option): reason" and returns false, so callers can return it directly.
bool Fail(const std::string& what, const std::string& path, const std::string& option,
          const std::string& reason, std::string* error) {
  *error = absl::StrCat(what, " ", path, " (--", option, "): ", reason);
  return false;
}

}  // namespace

bool CheckReadableFile(const std::string& path, const std::string& option, std::string* error) {
  std::string why;
  if (file::CheckRegularFile(path, &why)) return true;
  *error = absl::StrCat(path, " (--", option, ") ", why);
  return false;
}

bool CheckWritableDirectory(const std::string& path, const std::string& option,
                            std::string* error) {
  struct stat st;
  // errno is read right after the failing stat, before any other call can change it.
  if (stat(path.c_str(), &st) != 0) {
    return Fail("output directory", path, option,
                absl::StrCat(strerror(errno), " (create it first)"), error);
  }
  if (!S_ISDIR(st.st_mode)) return Fail("output directory", path, option, "not a directory", error);
  // Creating entries in a directory needs both write and search permission.
  if (access(path.c_str(), W_OK | X_OK) != 0) {
    return Fail("cannot write to output directory", path, option, strerror(errno), error);
  }
  return true;
}

bool CheckWritableFile(const std::string& path, const std::string& option, std::string* error) {
  struct stat st;
  // A path that does not exist skips this block; a new file only needs a usable directory.
  if (stat(path.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) {
      *error = absl::StrCat(path, " (--", option, ") ", file::NotRegularFileReason(st.st_mode));
      return false;
    }
    if (access(path.c_str(), W_OK) != 0) {
      return Fail("cannot write", path, option, strerror(errno), error);
    }
  }
  const size_t slash = path.rfind('/');
  // "/x/t.tsv" gives "/x", "out.tsv" gives "." and "/t.tsv" gives "/".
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

// Compares device and inode; returns false if either path cannot be stat'ed.
bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

}  // namespace tools
