// DataView: a pointer and a length into bytes owned elsewhere. The empty
// view has a null pointer and length 0; callers test the pointer.
#ifndef NLP_TOVI_COMPONENTS_COMMON_MOBILE_MEMORY_IMAGE_DATA_VIEW_H_
#define NLP_TOVI_COMPONENTS_COMMON_MOBILE_MEMORY_IMAGE_DATA_VIEW_H_

#include <cstddef>

#include "absl/strings/string_view.h"

namespace nlp_tovi {
namespace mobile {

class DataView {
 public:
  DataView() = default;
  DataView(const char* data, size_t size) : data_(data), size_(size) {}

  const char* data() const { return data_; }
  size_t size() const { return size_; }
  absl::string_view view() const { return absl::string_view(data_, size_); }

 private:
  const char* data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace mobile
}  // namespace nlp_tovi

#endif  // NLP_TOVI_COMPONENTS_COMMON_MOBILE_MEMORY_IMAGE_DATA_VIEW_H_
