/*
 * Constructors point the write position, limit and start at caller, owned or placeholder storage.
 * The destructor frees underlying_buffer_ unless it is the shared one-byte placeholder.
 */
#include "util/coding/coder.h"

namespace {
char empty_buffer[1];
}  // namespace

CoderBuffer::CoderBuffer()
    : buf_(empty_buffer), limit_(empty_buffer), underlying_buffer_(empty_buffer),
      orig_(empty_buffer) {}

CoderBuffer::CoderBuffer(char* buffer, size_t n)
    : buf_(buffer), limit_(buffer + n), underlying_buffer_(nullptr), orig_(buffer) {}

CoderBuffer::CoderBuffer(size_t n)
    : buf_(new char[n]), limit_(buf_ + n), underlying_buffer_(buf_), orig_(buf_) {}

CoderBuffer::~CoderBuffer() {
  CHECK(buf_ <= limit_);
  if (underlying_buffer_ != empty_buffer) delete[] underlying_buffer_;
}
