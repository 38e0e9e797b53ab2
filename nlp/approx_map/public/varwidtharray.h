// Packed arrays of fixed-width bit fields, read in place from the loader's
// buffer. Element i occupies bits i*width .. i*width+width-1 of the stream of
// little-endian 64-bit storage words; for use as a bit array, bit j is bit
// j mod 8 of byte j/8. Loading validates the header against the bytes that
// are really there (cell width 64, width <= 64, storage inside the block,
// addresses * width within the storage), so Get(i) for i < addresses() never
// reads outside the buffer. The storage is locked in memory while loaded.
#ifndef NLP_APPROX_MAP_PUBLIC_VARWIDTHARRAY_H_
#define NLP_APPROX_MAP_PUBLIC_VARWIDTHARRAY_H_

#include <cstdint>
#include <cstring>
#include <memory>

#include "nlp/approx_map/internal/mem_reader.h"

namespace nlp {

// Process-wide switch for locking array storage in memory; on by default.
void SetApproxArrayMemoryLocking(bool on);

template <typename T>
class VarWidthArray {
 public:
  VarWidthArray() = default;
  virtual ~VarWidthArray();
  VarWidthArray(const VarWidthArray&) = delete;
  VarWidthArray& operator=(const VarWidthArray&) = delete;

  virtual bool Load(approx_map::InputReader* reader, int padding_factor);

  // Element i; i must be below addresses().
  T Get(uint64_t i) const {
    const uint64_t p = i * width_;
    const uint64_t offset = p & cell_mask_;
    const uint64_t k = p >> log_cell_width_;
    uint64_t value = Word(k) >> offset;
    if (offset != 0 && (!external_ || k + 1 < cells_)) {
      value |= Word(k + 1) << (cell_width_ - offset);
    }
    return value & mask_;
  }

  // Bit j of the storage; j must be below bit_capacity().
  bool TestBit(uint64_t j) const {
    return (reinterpret_cast<const uint8_t*>(data_)[j >> 3] >> (j & 7)) & 1;
  }

  // Allocates cells_ + 1 owned storage words.
  bool InitData(bool zero);

  uint64_t addresses() const { return addresses_; }
  uint32_t width() const { return width_; }
  uint64_t cells() const { return cells_; }
  uint64_t bit_capacity() const { return cells_ * 64; }
  uint64_t mask() const { return mask_; }

 protected:
  const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(data_); }

 private:
  uint64_t Word(uint64_t k) const {
    uint64_t word;
    memcpy(&word, reinterpret_cast<const uint8_t*>(data_) + k * 8, 8);
    return word;
  }
  void Release();

  uint64_t addresses_ = 0;
  uint32_t width_ = 0;
  uint64_t cells_ = 0;
  uint32_t cell_width_ = 64;
  uint64_t cell_mask_ = 63;
  uint32_t log_cell_width_ = 6;
  const uint64_t* data_ = nullptr;
  bool external_ = false;
  uint32_t padding_ = 0;
  uint64_t mask_ = 0;
  uint64_t ones_ = 0;
  std::unique_ptr<uint64_t[]> owned_;
  bool locked_ = false;
};

class ApproxArray : public VarWidthArray<uint64_t> {
 public:
  enum Type { kVarWidth = 1, kFastVarWidth = 2, kBit = 3 };
  virtual int array_type() const = 0;
};

class ApproxVarWidthArray : public ApproxArray {
 public:
  int array_type() const override { return kVarWidth; }
};

class FastApproxVarWidthArray : public ApproxArray {
 public:
  bool Load(approx_map::InputReader* reader, int padding_factor) override;
  int array_type() const override { return kFastVarWidth; }
};

class ApproxBitArray : public ApproxArray {
 public:
  int array_type() const override { return kBit; }
};

// Reads the type word, its padding and the array. Null (after a WARNING) when
// the record is malformed or cut short.
std::unique_ptr<ApproxArray> ReadApproxArray(approx_map::InputReader* reader,
                                             int padding_factor);

extern template class VarWidthArray<uint64_t>;

}  // namespace nlp

#endif  // NLP_APPROX_MAP_PUBLIC_VARWIDTHARRAY_H_
