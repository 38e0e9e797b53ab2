// DumpMemoryMap: the process's memory map in the log's dump format, read
// from the calling thread's maps file.
#include <inttypes.h>
#include <stdio.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <string>

#include "absl/flags/flag.h"
#include "base/base_flags.h"
#include "base/logging.h"

namespace absl {
namespace logging_internal {
namespace {

constexpr size_t kLineBufferSize = 4346;

struct Mapping {
  unsigned long long start;
  unsigned long long end;
  char permissions[5];
  unsigned long long offset;
  const char* file_name;  // Points into the line; "" for anonymous mappings.
};

// Parses "start-end perms offset dev inode [name]" in place (the line loses
// its newline). False for a line of another shape.
bool ParseMapsLine(char* line, Mapping* mapping) {
  line[strcspn(line, "\n")] = '\0';
  int name_start = 0;
  if (sscanf(line, "%llx-%llx %4s %llx %*s %*s %n", &mapping->start, &mapping->end,
             mapping->permissions, &mapping->offset, &name_start) < 4) {
    return false;
  }
  const size_t length = strlen(line);
  mapping->file_name =
      (name_start > 0 && static_cast<size_t>(name_start) <= length) ? line + name_start : "";
  return true;
}

}  // namespace

void DumpMemoryMap(Writer writer, void* arg) {
  char path[64];
  snprintf(path, sizeof(path), "/proc/%d/task/%d/maps", static_cast<int>(getpid()),
           static_cast<int>(syscall(SYS_gettid)));
  FILE* maps = fopen(path, "re");
  if (maps == nullptr) return;

  const bool all_mappings = absl::GetFlag(FLAGS_dump_all_mappings);
  std::string last_build;
  bool build_printed = false;
  char line[kLineBufferSize];
  char out[kLineBufferSize];
  writer("--- Memory map: ---\n", arg);
  while (fgets(line, sizeof(line), maps) != nullptr) {
    Mapping mapping;
    if (!ParseMapsLine(line, &mapping)) continue;
    if (!all_mappings && (mapping.permissions[2] != 'x' || mapping.file_name[0] == '\0')) {
      continue;
    }
    const char* name = mapping.file_name;
    std::string shown;
    const char* marker = strstr(name, "-dbg/");
    if (marker == nullptr) marker = strstr(name, "-opt/");
    if (marker != nullptr) {
      const std::string build(name, static_cast<size_t>(marker + 4 - name));
      if (!build_printed || build != last_build) {
        last_build = build;
        build_printed = true;
        snprintf(out, sizeof(out), "  build=%s\n", build.c_str());
        writer(out, arg);
      }
      shown = std::string("$build") + (marker + 4);
      name = shown.c_str();
    }
    if (mapping.offset != 0) {
      snprintf(out, sizeof(out), "  %08llx-%08llx: %s (@%llx)\n", mapping.start, mapping.end,
               name, mapping.offset);
    } else {
      snprintf(out, sizeof(out), "  %08llx-%08llx: %s\n", mapping.start, mapping.end, name);
    }
    writer(out, arg);
  }
  fclose(maps);
}

}  // namespace logging_internal
}  // namespace absl
