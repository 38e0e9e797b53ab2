// Test helper: a copy of a byte string at an 8-byte-aligned address, as the
// loaders of approximate maps expect their buffers.
#ifndef NLP_APPROX_MAP_TESTING_ALIGNED_BUFFER_H_
#define NLP_APPROX_MAP_TESTING_ALIGNED_BUFFER_H_

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace nlp {
namespace fixtures {

class AlignedBuffer {
 public:
  explicit AlignedBuffer(const std::string& bytes)
      : words_(bytes.size() / 8 + 1), size_(bytes.size()) {
    if (!bytes.empty()) memcpy(words_.data(), bytes.data(), bytes.size());
  }
  const char* data() const { return reinterpret_cast<const char*>(words_.data()); }
  uint64_t size() const { return size_; }

 private:
  std::vector<uint64_t> words_;
  uint64_t size_;
};

}  // namespace fixtures
}  // namespace nlp

#endif  // NLP_APPROX_MAP_TESTING_ALIGNED_BUFFER_H_
