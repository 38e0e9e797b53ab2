// Checks a tool runs on its command line's paths before the long work, so
// that a wrong argument fails at once. Each error names the path, the
// option that gave it and the system's reason:
//   "cannot read /x/t.tsv (--phrases): No such file or directory".
#ifndef TOOLS_COMMON_FILE_CHECKS_H_
#define TOOLS_COMMON_FILE_CHECKS_H_

#include <string>

namespace tools {

// True when `path` is a file (not a directory) this process can open for
// reading.
bool CheckReadableFile(const std::string& path, const std::string& option, std::string* error);

// True when `path` is an existing directory this process can create files
// in.
bool CheckWritableDirectory(const std::string& path, const std::string& option,
                            std::string* error);

// True when `path` can be created or replaced as a file: it is not a
// directory, its directory exists and, if it exists, it is writable.
bool CheckWritableFile(const std::string& path, const std::string& option, std::string* error);

// True when both paths exist and name one file (also through links or
// different spellings of the path).
bool SameFile(const std::string& a, const std::string& b);

}  // namespace tools

#endif  // TOOLS_COMMON_FILE_CHECKS_H_
