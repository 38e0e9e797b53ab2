/*
 * A bounds-checked cursor over a memory block, plus the padding helper that loaders call after
 * each block. Read and ReadToString check the count before copying, then move the cursor through
 * Advance, which keeps remaining_ and consumed_ in step.
 */
#include "nlp/approx_map/internal/mem_reader.h"

#include <cstring>

#include "base/logging.h"

namespace nlp {
namespace approx_map {

MemReader::MemReader(const void* data, uint64_t size)
    : position_(static_cast<const uint8_t*>(data)),
      remaining_(data == nullptr ? 0 : size) {}

bool MemReader::Read(void* destination, uint64_t count) {
  if (count > remaining_) {
    LOG(WARNING) << "Not enough bytes: available " << remaining_ << " < required "
                 << count;
    return false;
  }
  // The copy is skipped for zero bytes, so a null position is never passed to memcpy.
  if (count > 0) memcpy(destination, position_, count);
  return Advance(count);
}

bool MemReader::ReadToString(std::string* out, uint64_t count) {
  if (count > remaining_) {
    LOG(WARNING) << "Not enough bytes: " << remaining_ << " available < " << count
                 << " required ";
    return false;
  }
  out->assign(reinterpret_cast<const char*>(position_), count);
  return Advance(count);
}

bool MemReader::Advance(uint64_t count) {
  if (count > remaining_) return false;
  if (count > 0) position_ += count;
  remaining_ -= count;
  consumed_ += count;
  return true;
}

bool SkipPadding(InputReader* reader, int padding_factor, uint64_t block_length) {
  const uint64_t factor = static_cast<uint64_t>(padding_factor);
  // For example, factor 8 and block 28 give 28 mod 8 = 4, so 4 bytes are skipped. Factor 1 never
  // skips anything.
  const uint64_t modulo_bytes = block_length % factor;
  if (modulo_bytes == 0) return true;
  return reader->Advance(factor - modulo_bytes);
}

}  // namespace approx_map
}  // namespace nlp
