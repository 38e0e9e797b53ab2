// Decoding of little-endian element arrays from raw bytes.
#ifndef NLP_TOVI_COMPONENTS_COMMON_MOBILE_LITTLE_ENDIAN_DATA_H_
#define NLP_TOVI_COMPONENTS_COMMON_MOBILE_LITTLE_ENDIAN_DATA_H_

#include <cstdint>
#include <string>
#include <vector>

#include "base/logging.h"

namespace nlp_tovi {
namespace mobile {

// When `bytes` holds exactly n elements of sizeof(T) bytes, fills *out with
// them (lowest byte first) and returns true; otherwise logs ERROR, fills
// *out with n zeros and returns false.
template <class T>
bool FillVectorFromDataBytesInLittleEndian(const std::string& bytes, int64_t n,
                                           std::vector<T>* out) {
  constexpr int64_t kSize = sizeof(T);
  if (n < 0 || static_cast<int64_t>(bytes.size()) != n * kSize) {
    LOG(ERROR) << "Wrong number of bytes: actual " << bytes.size() << " vs expected " << n
               << " elements of sizeof(element) = " << kSize
               << " bytes each ; will fill vector with zeros";
    // The zeros are never read (the caller fails); a count claimed by file
    // data far beyond its bytes must not make us allocate it.
    const bool small = n >= 0 && n <= static_cast<int64_t>(bytes.size());
    out->assign(small ? static_cast<size_t>(n) : 0, T(0));
    return false;
  }
  out->resize(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) {
    uint64_t value = 0;
    for (int64_t b = 0; b < kSize; ++b) {
      value |= static_cast<uint64_t>(static_cast<uint8_t>(bytes[i * kSize + b])) << (8 * b);
    }
    (*out)[i] = static_cast<T>(value);
  }
  return true;
}

}  // namespace mobile
}  // namespace nlp_tovi

#endif  // NLP_TOVI_COMPONENTS_COMMON_MOBILE_LITTLE_ENDIAN_DATA_H_
