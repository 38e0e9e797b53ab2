// Flushes a file, or a directory's entries (a file created, renamed or
// removed in it), to the disk, so that it survives a power cut.
//   if (!tools::FlushToDisk("/x/", &error)) ...
//   // error: "cannot flush /x/ to the disk: Input/output error"
#ifndef TOOLS_COMMON_FLUSH_TO_DISK_H_
#define TOOLS_COMMON_FLUSH_TO_DISK_H_

#include <string>

namespace tools {

bool FlushToDisk(const std::string& path, std::string* error);

}  // namespace tools

#endif  // TOOLS_COMMON_FLUSH_TO_DISK_H_
