// Checks a tool runs on its command line's paths before the long work, so
// that a wrong argument fails at once. Each error names the path, the
// option that gave it and the reason:
//   "/x/t.tsv (--phrases) cannot be opened: No such file or directory",
//   "/x/t.tsv (--phrases) is a named pipe, not a regular file".
// None of them blocks, whatever kind of file a path names.
#ifndef TOOLS_COMMON_FILE_CHECKS_H_
#define TOOLS_COMMON_FILE_CHECKS_H_

#include <string>

namespace tools {

// True when `path` is a regular file this process can read, as the
// library's whole-file reads accept it (file::CheckRegularFile): a named
// pipe, a directory, a device or a socket is refused.
bool CheckReadableFile(const std::string& path, const std::string& option, std::string* error);

// True when `path` is an existing directory this process can create files
// in.
bool CheckWritableDirectory(const std::string& path, const std::string& option,
                            std::string* error);

// True when `path` can be created or replaced as a file: its directory
// exists and takes new files (the output is renamed into place) and, if
// the path exists, it is a writable regular file (a named pipe or a device
// would stall or swallow the output).
bool CheckWritableFile(const std::string& path, const std::string& option, std::string* error);

// True when both paths exist and name one file (also through links or
// different spellings of the path).
bool SameFile(const std::string& a, const std::string& b);

}  // namespace tools

#endif  // TOOLS_COMMON_FILE_CHECKS_H_
