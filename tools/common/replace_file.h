// Writes a tool's output file whole or not at all. The bytes go into a
// hidden temporary file in the output's own directory (so that the final
// rename stays within one file system), which is renamed over the output
// once every byte is written and flushed; on any failure the temporary
// file is removed and an earlier output stays as it was. The directory is
// flushed after the rename; when that fails, the call fails with the new
// output in place. An output that is a symbolic link has the file it
// points to replaced.
//   if (!tools::ReplaceFile(path, "output", bytes, &error)) ...
//   // error: "cannot write /x/o.seg (--output): No space left on device"
#ifndef TOOLS_COMMON_REPLACE_FILE_H_
#define TOOLS_COMMON_REPLACE_FILE_H_

#include <string>

#include "absl/strings/string_view.h"

namespace tools {

bool ReplaceFile(const std::string& path, const std::string& option, absl::string_view bytes,
                 std::string* error);

}  // namespace tools

#endif  // TOOLS_COMMON_REPLACE_FILE_H_
