/*
 * Moves a cursor through a caller-owned buffer, copying, skipping, aligning and reading
 * length-prefixed spans. Each step compares the remaining count with its need before it touches
 * the buffer.
 */
#include "nlp/tovi/components/common/mobile/memory_image/low-level-memory-reader.h"

#include <cstring>

#include "base/logging.h"

namespace nlp_tovi {
namespace mobile {

bool LowLevelMemoryReader::Read(void* destination, uint64_t n) {
  if (remaining_ < n) {
    LOG(WARNING) << "Not enough bytes: available " << remaining_ << " < required " << n;
    return false;
  }
  // memcpy is skipped for n == 0, so it is never handed a null cursor over an empty buffer.
  if (n > 0) std::memcpy(destination, current_, n);
  current_ += n;
  remaining_ -= n;
  consumed_ += n;
  return true;
}

bool LowLevelMemoryReader::Skip(uint64_t n) {
  if (remaining_ < n) return false;
  current_ += n;
  remaining_ -= n;
  consumed_ += n;
  return true;
}

bool LowLevelMemoryReader::SkipToAlignment(int64_t alignment) {
  if (alignment <= 0) return false;
  // Alignment counts from the start of the buffer, not from a memory address. With 46 bytes
  // consumed and alignment 8, r is 6 and 2 bytes are skipped.
  const int64_t r = static_cast<int64_t>(consumed_ % static_cast<uint64_t>(alignment));
  if (r == 0) return true;
  return Skip(static_cast<uint64_t>(alignment - r));
}

bool LowLevelMemoryReader::ReadSizedView(DataView* view) {
  uint8_t bytes[4];
  if (!Read(bytes, sizeof(bytes))) {
    LOG(ERROR) << "Unable to read string size";
    return false;
  }
  // The length is built byte by byte, so it reads the same on any host; it is at most 2^32 - 1.
  const uint64_t n = static_cast<uint64_t>(bytes[0]) | (static_cast<uint64_t>(bytes[1]) << 8) |
                     (static_cast<uint64_t>(bytes[2]) << 16) |
                     (static_cast<uint64_t>(bytes[3]) << 24);
  // On this failure the 4 length bytes have already been consumed, but *view is left as it was.
  if (remaining_ < n) {
    LOG(WARNING) << "Not enough bytes: " << remaining_ << " available < " << n << " required ";
    return false;
  }
  *view = DataView(current_, n);
  return Skip(n);
}

bool LowLevelMemoryReader::ReadSizedString(std::string* out) {
  DataView view;
  if (!ReadSizedView(&view)) return false;
  // Unlike ReadSizedView, this copies the bytes, so the string outlives the buffer.
  out->assign(view.data(), view.size());
  return true;
}

}  // namespace mobile
}  // namespace nlp_tovi
