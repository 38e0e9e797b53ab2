// Sequential byte reader over a caller-owned memory block. The approximate
// map loaders read their files through it: Read/ReadToString copy, Advance
// skips, data() points at the next unconsumed byte so large arrays can be
// used in place. A short read logs a WARNING, returns false and leaves the
// position unchanged. The block must outlive every map built from it.
#ifndef NLP_APPROX_MAP_INTERNAL_MEM_READER_H_
#define NLP_APPROX_MAP_INTERNAL_MEM_READER_H_

#include <cstdint>
#include <string>

namespace nlp {
namespace approx_map {

class InputReader {
 public:
  virtual ~InputReader() = default;
  virtual bool Read(void* destination, uint64_t count) = 0;
  virtual bool ReadToString(std::string* out, uint64_t count) = 0;
  virtual uint64_t remaining() const = 0;
  virtual uint64_t consumed() const = 0;
  virtual bool Advance(uint64_t count) = 0;
  virtual bool CanPointIntoMemory() const = 0;
  virtual const uint8_t* data() const = 0;
};

class MemReader : public InputReader {
 public:
  // A null pointer reads as an empty block.
  MemReader(const void* data, uint64_t size);

  bool Read(void* destination, uint64_t count) override;
  bool ReadToString(std::string* out, uint64_t count) override;
  uint64_t remaining() const override { return remaining_; }
  uint64_t consumed() const override { return consumed_; }
  bool Advance(uint64_t count) override;
  bool CanPointIntoMemory() const override { return true; }
  const uint8_t* data() const override { return position_; }

 private:
  const uint8_t* position_;
  uint64_t remaining_;
  uint64_t consumed_ = 0;
};

// Skips the padding after a block of `block_length` bytes: P - (L mod P)
// bytes when L mod P is not 0. False when the bytes are not there.
bool SkipPadding(InputReader* reader, int padding_factor, uint64_t block_length);

}  // namespace approx_map
}  // namespace nlp

#endif  // NLP_APPROX_MAP_INTERNAL_MEM_READER_H_
