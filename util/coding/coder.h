// CoderBuffer: a byte buffer written front to back. buf_ is the next byte to
// write and never passes limit_ (checked); the bytes belong to the caller,
// or to the buffer when it was made with its own capacity.
#ifndef UTIL_CODING_CODER_H_
#define UTIL_CODING_CODER_H_

#include <cstddef>

#include "base/logging.h"

class CoderBuffer {
 public:
  // An empty buffer with no room.
  CoderBuffer();
  // Writes into the caller's n bytes at buffer.
  CoderBuffer(char* buffer, size_t n);
  // Owns a new buffer of n bytes.
  explicit CoderBuffer(size_t n);
  ~CoderBuffer();
  CoderBuffer(const CoderBuffer&) = delete;
  CoderBuffer& operator=(const CoderBuffer&) = delete;

  size_t length() const {
    CHECK(buf_ <= limit_);
    return static_cast<size_t>(buf_ - orig_);
  }
  size_t avail() const { return static_cast<size_t>(limit_ - buf_); }
  const char* base() const { return orig_; }
  char* pos() { return buf_; }

  // Advances the write position by n bytes already stored at pos().
  void Skip(size_t n) {
    CHECK_LE(n, avail());
    buf_ += n;
  }
  void PutByte(unsigned char c) {
    CHECK_GE(avail(), 1u);
    *buf_++ = static_cast<char>(c);
  }

 private:
  char* buf_;
  char* limit_;
  char* underlying_buffer_;  // owned; null or the shared empty buffer otherwise
  char* orig_;
};

#endif  // UTIL_CODING_CODER_H_
