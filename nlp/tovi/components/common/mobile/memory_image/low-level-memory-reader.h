// A byte cursor over a caller-owned buffer. Every successful step moves the
// cursor, lowers the remaining count and raises the consumed count by the
// same amount; a failing step moves nothing.
#ifndef NLP_TOVI_COMPONENTS_COMMON_MOBILE_MEMORY_IMAGE_LOW_LEVEL_MEMORY_READER_H_
#define NLP_TOVI_COMPONENTS_COMMON_MOBILE_MEMORY_IMAGE_LOW_LEVEL_MEMORY_READER_H_

#include <cstdint>
#include <string>

#include "nlp/tovi/components/common/mobile/memory_image/data-view.h"

namespace nlp_tovi {
namespace mobile {

class LowLevelMemoryReader {
 public:
  LowLevelMemoryReader(const char* start, uint64_t size)
      : current_(start), remaining_(start == nullptr ? 0 : size) {}

  // Copies n bytes; WARNING "Not enough bytes: available ..." when short.
  bool Read(void* destination, uint64_t n);
  // Advances n bytes; false (quietly) when short.
  bool Skip(uint64_t n);
  // Skips to the next multiple of `alignment` of the consumed count. A
  // non-positive alignment fails (the format requires a positive one).
  bool SkipToAlignment(int64_t alignment);
  // A 4-byte little-endian length n, then a view of the next n bytes.
  bool ReadSizedView(DataView* view);
  bool ReadSizedString(std::string* out);

  const char* current() const { return current_; }
  uint64_t remaining() const { return remaining_; }
  uint64_t consumed() const { return consumed_; }

 private:
  const char* current_;
  uint64_t remaining_;
  uint64_t consumed_ = 0;
};

}  // namespace mobile
}  // namespace nlp_tovi

#endif  // NLP_TOVI_COMPONENTS_COMMON_MOBILE_MEMORY_IMAGE_LOW_LEVEL_MEMORY_READER_H_
