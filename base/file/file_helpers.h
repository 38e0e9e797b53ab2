// Whole-file access by path.
//
// ReadFileToBuffer: places the whole content of `path` in *out (resized to
//   the file's size) and returns true; false when the path cannot be opened,
//   is no regular file (a directory, a named pipe, a device or a socket),
//   its size cannot be measured or allocated, or fewer bytes than measured
//   could be read. *out is unchanged on failure; *why, when given, then
//   holds the reason in a few words ("is a named pipe, not a regular file").
//   The path is opened without blocking and its type checked on the open
//   file before anything is read, so a named pipe never stalls the reader.
// ReadFileToString: the same into a string.
// CheckRegularFile: true when ReadFileToBuffer would get past opening and
//   the checks of type and size (an asset, or a regular file of at most
//   2 GiB that opens for reading); false with *why as ReadFileToBuffer
//   gives it otherwise. Never blocks, so tools check their inputs with it
//   before the long work.
// NotRegularFileReason: for the mode of a file that is no regular file,
//   the reason in those words ("is a named pipe, not a regular file").
// FileExists: true when the path can be opened for reading (a directory
//   counts; opening never blocks); *is_directory, when given, tells whether
//   it is a directory.
// RemoveFile: true when remove(path) succeeds.
// WriteFile: creates or truncates `path` and writes the bytes; true when the
//   file could be opened and every byte was written and flushed.
// Reading and the existence test consult the installed AssetManager first
// (the path loses one leading '/'), then the file system.
#ifndef BASE_FILE_FILE_HELPERS_H_
#define BASE_FILE_FILE_HELPERS_H_

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

namespace file {

bool ReadFileToBuffer(const std::string& path, std::vector<char>* out,
                      std::string* why = nullptr);
bool ReadFileToString(const std::string& path, std::string* out, std::string* why = nullptr);
bool CheckRegularFile(const std::string& path, std::string* why);
std::string NotRegularFileReason(mode_t mode);
bool FileExists(const std::string& path, bool* is_directory);
bool RemoveFile(const std::string& path);
bool WriteFile(const std::string& path, const char* data, size_t len);

}  // namespace file

#endif  // BASE_FILE_FILE_HELPERS_H_
