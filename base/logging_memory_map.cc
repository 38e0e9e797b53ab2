// DumpMemoryMap: the process's memory map in the log's dump format, read
// through the process maps iterator. It lives in the runtime library beside
// the iterator (the logging library itself never dumps the map).
#include <stdio.h>
#include <string.h>

#include <memory>

#include "absl/flags/flag.h"
#include "base/base_flags.h"
#include "base/logging.h"
#include "base/sysinfo.h"

namespace base {
namespace logging_internal {
namespace {

constexpr size_t kLineBufferSize = 4346;

}  // namespace

// Walks the process's mappings and writes the header, any build lines and one line per kept
// mapping through writer. For a path such as /tmp/d/out-opt/lib/code.bin, the text before the
// slash after "-opt" is the build, written as "  build=/tmp/d/out-opt" when it differs from the
// last one written; the mapping line then shows "$build/lib/code.bin".
void DumpMemoryMap(Writer writer, void* arg) {
  std::unique_ptr<char[]> last_build(new char[kLineBufferSize]);
  std::unique_ptr<char[]> out(new char[kLineBufferSize]);
  last_build[0] = '\0';
  ProcMapsIterator mappings(0);
  // When the map cannot be read, nothing is written, not even the header.
  if (!mappings.Valid()) return;

  const bool all_mappings = absl::GetFlag(FLAGS_dump_all_mappings);
  bool build_printed = false;
  writer("--- Memory map: ---\n", arg);
  uint64_t start, end, offset;
  int64_t inode;
  char* flags;
  char* file_name;
  while (mappings.Next(&start, &end, &flags, &offset, &inode, &file_name)) {
    // Unless the flag is on, only mappings whose third permission character is x and that have a
    // file name are kept; anonymous mappings have an empty name.
    if (!all_mappings && (strlen(flags) < 3 || flags[2] != 'x' || file_name[0] == '\0')) {
      continue;
    }
    const char* name = file_name;
    const char* marker = strstr(file_name, "-dbg/");
    if (marker == nullptr) marker = strstr(file_name, "-opt/");
    if (marker != nullptr) {
      // Four characters past the marker is the slash that ends the build directory, so the copied
      // prefix has no trailing slash.
      const char* slash = marker + 4;
      snprintf(out.get(), kLineBufferSize, "%.*s", static_cast<int>(slash - file_name),
               file_name);
      // build_printed makes the first kept build print even though last_build starts empty. After
      // that, a build line is written again only when the build changes between kept mappings.
      if (!build_printed || strcmp(out.get(), last_build.get()) != 0) {
        memcpy(last_build.get(), out.get(), kLineBufferSize);
        build_printed = true;
        snprintf(out.get(), kLineBufferSize, "  build=%s\n", last_build.get());
        writer(out.get(), arg);
      }
      name = slash;
    }
    const char* build_mark = marker != nullptr ? "$build" : "";
    // A nonzero file offset is appended in hex, so a mapping at offset 4096 ends in "(@1000)".
    if (offset != 0) {
      snprintf(out.get(), kLineBufferSize, "  %08llx-%08llx: %s%s (@%llx)\n",
               static_cast<unsigned long long>(start), static_cast<unsigned long long>(end),
               build_mark, name, static_cast<unsigned long long>(offset));
    } else {
      snprintf(out.get(), kLineBufferSize, "  %08llx-%08llx: %s%s\n",
               static_cast<unsigned long long>(start), static_cast<unsigned long long>(end),
               build_mark, name);
    }
    writer(out.get(), arg);
  }
}

}  // namespace logging_internal
}  // namespace base
