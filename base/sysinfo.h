// /proc helpers: proc-file names (with the procfs prefix), whole-file reads,
// an iterator over a process's memory map, and the map-line text format.
//
// Addresses, offsets and inodes are 64-bit and printed with matching format
// types. Iterating never reads outside its 5120-byte buffer: a map line
// longer than the buffer is cut at its end; lines that do not parse are
// skipped.
#ifndef BASE_SYSINFO_H_
#define BASE_SYSINFO_H_

#include <cstdint>
#include <cstdio>
#include <string>

// Builds the name of a proc file: spec is a format taking the pid twice
// (pid 0 means the calling process). Names that do not fit are fatal.
void ProcFileName(const char* spec, int pid, char* buf, int buf_size);

// Opens a proc file for reading; null when it cannot be opened.
FILE* OpenProcFile(const char* spec, int pid);

// Reads at most max_length bytes of a proc file into *output; returns the
// byte count, or -1 when the file cannot be opened.
int ReadProcFile(const char* spec, int pid, int max_length, std::string* output);

// Formats one map line as "start-end flags offset major:minor inode name\n";
// returns its length, or 0 when it does not fit.
int FormatProcMapLine(char* buffer, int size, uint64_t start, uint64_t end, const char* flags,
                      uint64_t offset, int64_t inode, const char* filename, uint32_t dev);

// Device number of a map line from its major and minor numbers.
uint32_t ProcMapDevice(uint32_t major, uint32_t minor);

class ProcMapsIterator {
 public:
  static constexpr int kBufferSize = 5120;

  // Reads "/proc/<pid>/task/<pid>/maps" (pid 0: the calling process). A
  // caller buffer, when given, must hold kBufferSize bytes.
  explicit ProcMapsIterator(int pid, char* buffer = nullptr);
  // Reads the given file instead (for fixtures).
  ProcMapsIterator(const char* path, char* buffer);
  ~ProcMapsIterator();
  ProcMapsIterator(const ProcMapsIterator&) = delete;
  ProcMapsIterator& operator=(const ProcMapsIterator&) = delete;

  bool Valid() const { return fd_ != -1; }

  // The next line's fields (any output may be null); false at the end.
  // flags and filename point into the iterator and stay valid until the
  // next call.
  bool Next(uint64_t* start, uint64_t* end, char** flags, uint64_t* offset, int64_t* inode,
            char** filename);
  bool NextExt(uint64_t* start, uint64_t* end, char** flags, uint64_t* offset, int64_t* inode,
               char** filename, uint32_t* dev);

 private:
  void Init(const char* path, char* buffer);

  char* ibuf_;     // buffer start
  char* stext_;    // start of the current line
  char* etext_;    // end of the buffered text
  char* nextline_; // start of the next line
  char* ebuf_;     // buffer end (buffer start + kBufferSize - 1)
  int fd_ = -1;
  int pid_ = 0;
  char flags_[5];
  char* owned_buffer_ = nullptr;
};

#endif  // BASE_SYSINFO_H_
