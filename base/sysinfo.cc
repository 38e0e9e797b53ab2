/*
 * Helpers for reading /proc: building proc-file names with an optional prefix, opening and
 * length-capped reading, and encoding and formatting map-line device numbers and lines.
 * ProcMapsIterator owns an open descriptor and a fixed buffer, either borrowed or its own. NextExt
 * refills the buffer only when no complete line is left, ends the current line with a NUL in place
 * and parses it. Because of that, the flags and filename it hands out point into the buffer and
 * change on the next call.
 */
#include "base/sysinfo.h"

#include <errno.h>
#include <fcntl.h>
#include <inttypes.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "absl/strings/match.h"
#include "base/logging.h"

namespace {

// The procfs prefix setting (empty: the real /proc).
std::string& ProcfsPrefix() {
  // Allocated once and never destroyed, so it is still usable during exit.
  static std::string* prefix = new std::string();
  return *prefix;
}

}  // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
void ProcFileName(const char* spec, int pid, char* buf, int buf_size) {
  if (pid == 0) pid = getpid();
  const std::string& FLAGS_procfs_prefix = ProcfsPrefix();
  // The prefix is used only for specs starting with "/proc" and is put in front of the format. The
  // pid is passed twice for specs with two %d, and specs with one %d ignore the extra argument.
  // Output that would not fit fails the CHECK.
  if (FLAGS_procfs_prefix.empty() || !absl::StartsWith(spec, "/proc")) {
    CHECK(snprintf(buf, buf_size, spec, pid, pid) < buf_size);
  } else {
    CHECK(snprintf(buf, buf_size, (FLAGS_procfs_prefix + spec).c_str(), pid, pid) < buf_size);
  }
}
#pragma GCC diagnostic pop

FILE* OpenProcFile(const char* spec, int pid) {
  char name[4096];
  ProcFileName(spec, pid, name, sizeof(name));
  FILE* file = fopen(name, "r");
  if (file == nullptr) {
    VLOG(2) << spec << ": Error opening file " << name << " for reading";
  }
  return file;
}

int ReadProcFile(const char* spec, int pid, int max_length, std::string* output) {
  CHECK(output != nullptr);
  output->clear();
  FILE* file = OpenProcFile(spec, pid);
  if (file == nullptr) return -1;
  // One byte larger than max_length. Only the total bytes actually read reach output, so a longer
  // file yields exactly max_length bytes.
  std::string buffer(static_cast<size_t>(max_length) + 1, '\0');
  int total = 0;
  while (total < max_length) {
    const size_t got = fread(&buffer[total], 1, max_length - total, file);
    // fread returning 0 means end of file or an error, and either ends the read.
    if (got == 0) break;
    total += static_cast<int>(got);
  }
  output->append(buffer.data(), total);
  fclose(file);
  return total;
}

uint32_t ProcMapDevice(uint32_t major, uint32_t minor) {
  // The minor's low 8 bits go to bits 0-7, the major's low 12 bits to bits 8-19, and the minor's
  // higher bits from bit 20. For (8, 2): 2 | 0x800 = 0x802, which the formatter prints as "08:02".
  return (minor & 0xff) | ((major << 8) & 0xfff00) | ((minor >> 8) << 20);
}

int FormatProcMapLine(char* buffer, int size, uint64_t start, uint64_t end, const char* flags,
                      uint64_t offset, int64_t inode, const char* filename, uint32_t dev) {
  const size_t flags_length = strlen(flags);
  // Missing or unexpected characters become '-', except the fourth, which is 'p' when flags are
  // shorter than four characters. So "r-x" gives "r-xp" and "rw-s" gives "rw--".
  const char r = flags[0] == 'r' ? 'r' : '-';
  const char w = flags_length >= 2 && flags[1] == 'w' ? 'w' : '-';
  const char x = flags_length >= 3 && flags[2] == 'x' ? 'x' : '-';
  const char p = flags_length < 4 || flags[3] == 'p' ? 'p' : '-';
  const int written = snprintf(buffer, size,
                               "%08" PRIx64 "-%08" PRIx64 " %c%c%c%c %08" PRIx64
                               " %02x:%02x %-11" PRId64 " %s\n",
                               start, end, r, w, x, p, offset, dev >> 8, dev & 0xff, inode,
                               filename);
  // A failed or truncated line returns 0, so a caller never uses part of a line.
  return (written < 0 || written >= size) ? 0 : written;
}

ProcMapsIterator::ProcMapsIterator(int pid, char* buffer) {
  // Pid 0 becomes the caller's pid, and that pid fills both slots of the task path.
  pid_ = pid == 0 ? getpid() : pid;
  char name[kBufferSize];
  ProcFileName("/proc/%d/task/%d/maps", pid_, name, sizeof(name));
  Init(name, buffer);
}

ProcMapsIterator::ProcMapsIterator(const char* path, char* buffer) { Init(path, buffer); }

void ProcMapsIterator::Init(const char* path, char* buffer) {
  // Without a caller buffer the iterator allocates its own, and the destructor frees it.
  if (buffer == nullptr) buffer = owned_buffer_ = new char[kBufferSize];
  ibuf_ = buffer;
  // The last byte is held back for the newline sentinel written at etext_.
  ebuf_ = buffer + kBufferSize - 1;
  stext_ = etext_ = nextline_ = ibuf_;
  flags_[0] = '\0';
  do {
    // Retries on EINTR. On failure fd_ stays negative, so Valid is false and NextExt returns false
    // at once.
    fd_ = open(path, O_RDONLY);
  } while (fd_ < 0 && errno == EINTR);
}

ProcMapsIterator::~ProcMapsIterator() {
  if (fd_ >= 0) {
    int result;
    do {
      result = close(fd_);
    } while (result < 0 && errno == EINTR);
  }
  delete[] owned_buffer_;
}

bool ProcMapsIterator::Next(uint64_t* start, uint64_t* end, char** flags, uint64_t* offset,
                            int64_t* inode, char** filename) {
  return NextExt(start, end, flags, offset, inode, filename, nullptr);
}

bool ProcMapsIterator::NextExt(uint64_t* start, uint64_t* end, char** flags,
                               uint64_t* offset, int64_t* inode, char** filename,
                               uint32_t* dev) {
  if (fd_ == -1) return false;
  do {
    stext_ = nextline_;
    // Searches only the buffered text after the current line start.
    char* newline = static_cast<char*>(memchr(stext_, '\n', etext_ - stext_));
    if (newline == nullptr) {
      const ptrdiff_t count = etext_ - stext_;
      // No full line is left: the partial line moves to the buffer front and reads fill the rest
      // until it is full, at end of file, or on an error.
      memmove(ibuf_, stext_, count);
      stext_ = ibuf_;
      etext_ = ibuf_ + count;
      ssize_t nread = 0;
      while (etext_ < ebuf_) {
        do {
          nread = read(fd_, etext_, ebuf_ - etext_);
        } while (nread < 0 && errno == EINTR);
        if (nread <= 0) break;
        etext_ += nread;
      }
      // The newline written next always stops memchr. A line longer than the buffer is therefore
      // cut at the buffer end, and its tail is read as later text.
      if (etext_ != ebuf_ && nread == 0) memset(etext_, 0, ebuf_ - etext_);
      *etext_ = '\n';  // sentinel: ebuf_ is the buffer's last byte
      newline = static_cast<char*>(memchr(stext_, '\n', etext_ + 1 - stext_));
    }
    *newline = '\0';
    // When the newline found is the sentinel at etext_, nextline_ stays there, so the next call
    // starts with no text and refills.
    nextline_ = newline + (newline < etext_ ? 1 : 0);

    unsigned long long line_start = 0, line_end = 0, line_offset = 0;
    long long line_inode = 0;
    unsigned int major = 0, minor = 0;
    int name_offset = 0;
    char line_flags[5] = {0};
    // Seven conversions are required (%n is not counted), and %n records where the name begins
    // after the whitespace. A line that does not match reaches the loop test through continue and
    // is skipped.
    if (sscanf(stext_, "%llx-%llx %4s %llx %x:%x %lld %n", &line_start, &line_end, line_flags,
               &line_offset, &major, &minor, &line_inode, &name_offset) != 7) {
      continue;
    }
    const int line_length = static_cast<int>(strlen(stext_));
    // Keeps the name offset inside the line. An offset of 0 or one past the end gives an empty
    // name at the terminator.
    if (name_offset == 0 || name_offset > line_length) name_offset = line_length;
    memcpy(flags_, line_flags, sizeof(flags_));
    if (start) *start = line_start;
    if (end) *end = line_end;
    if (flags) *flags = flags_;
    if (offset) *offset = line_offset;
    if (inode) *inode = line_inode;
    if (filename) *filename = stext_ + name_offset;
    if (dev) *dev = ProcMapDevice(major, minor);
    return true;
  } while (etext_ > ibuf_);
  return false;
}
