/*
 * Opens the path read-only, fsyncs it and closes it, turning any failure into a message that
 * carries the system's reason.
 */
#include "tools/common/flush_to_disk.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "absl/strings/str_cat.h"

namespace tools {

bool FlushToDisk(const std::string& path, std::string* error) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0 && fsync(fd) == 0) {
    close(fd);
    return true;
  }
  // errno is saved first, because close may overwrite it.
  const int error_number = errno;
  if (fd >= 0) close(fd);
  *error = absl::StrCat("cannot flush ", path, " to the disk: ", std::strerror(error_number));
  return false;
}

}  // namespace tools
