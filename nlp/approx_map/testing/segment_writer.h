// Little-endian byte sink for approximate-map files with the padding rule
// of their readers: after a block of L bytes, P - (L mod P) zero bytes when
// L mod P is not 0. Positions are relative to the start of the segment,
// which the loader keeps 8-byte aligned.
#ifndef NLP_APPROX_MAP_TESTING_SEGMENT_WRITER_H_
#define NLP_APPROX_MAP_TESTING_SEGMENT_WRITER_H_

#include <cstdint>
#include <string>

#include "absl/strings/string_view.h"

namespace nlp::fixtures {

class SegmentWriter {
 public:
  explicit SegmentWriter(int padding_factor) : padding_factor_(padding_factor) {}

  void U32(uint32_t v) { Le(v, 4); }
  void I32(int32_t v) { Le(static_cast<uint32_t>(v), 4); }
  void U64(uint64_t v) { Le(v, 8); }
  void Bytes(absl::string_view bytes) { out_.append(bytes.data(), bytes.size()); }
  // Zero bytes that pad a block of `block_length` bytes.
  void Pad(uint64_t block_length);
  // Zero bytes up to the next multiple of 8 of the position.
  void AlignTo8();

  int padding_factor() const { return padding_factor_; }
  size_t size() const { return out_.size(); }
  const std::string& bytes() const { return out_; }
  std::string Release() { return std::move(out_); }

 private:
  void Le(uint64_t v, int n) {
    for (int i = 0; i < n; ++i) out_.push_back(static_cast<char>(v >> (8 * i)));
  }

  int padding_factor_;
  std::string out_;
};

}  // namespace nlp::fixtures

#endif  // NLP_APPROX_MAP_TESTING_SEGMENT_WRITER_H_
