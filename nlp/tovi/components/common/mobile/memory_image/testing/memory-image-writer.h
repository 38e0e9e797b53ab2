// Test support: writes memory images (signature, sized header, sized
// trimmed proto, zero-padded aligned blobs) and data-store images whose
// entries point at blobs. Kept apart from the reader on purpose.
#ifndef NLP_TOVI_COMPONENTS_COMMON_MOBILE_MEMORY_IMAGE_TESTING_MEMORY_IMAGE_WRITER_H_
#define NLP_TOVI_COMPONENTS_COMMON_MOBILE_MEMORY_IMAGE_TESTING_MEMORY_IMAGE_WRITER_H_

#include <map>
#include <string>
#include <vector>

#include "nlp/tovi/components/common/mobile/memory_image/memory_image.pb.h"

namespace nlp_tovi {
namespace mobile {
namespace fixtures {

// The image of a header (serialized as given), a trimmed proto and blobs.
// Blobs are placed at multiples of `alignment` (the header's own field is
// what a reader uses; pass the same value). Padding bytes are zeros.
std::string WriteMemoryImage(const std::string& header_bytes, const std::string& trimmed_proto,
                             const std::vector<std::string>& blobs, int alignment);

// A header describing `blobs` (sizes only) with optional explicit alignment
// (0: leave the field out, which means 8).
MemoryImageHeader HeaderFor(const std::vector<std::string>& blobs, int alignment);

// A data-store image: each key maps to its own blob, in key order.
std::string WriteDataStoreImage(const std::map<std::string, std::string>& entries,
                                int alignment = 0);

// Copies bytes into 16-byte aligned storage (images are read in place).
class AlignedImage {
 public:
  explicit AlignedImage(const std::string& bytes);
  const char* data() const { return reinterpret_cast<const char*>(storage_.data()); }
  size_t size() const { return size_; }

 private:
  std::vector<long double> storage_;
  size_t size_;
};

}  // namespace fixtures
}  // namespace mobile
}  // namespace nlp_tovi

#endif  // NLP_TOVI_COMPONENTS_COMMON_MOBILE_MEMORY_IMAGE_TESTING_MEMORY_IMAGE_WRITER_H_
