// Turns float weights from the model trainer into a model memory image,
// quantising every block with the library's own helpers.
//
// Input (little-endian): int32 N, S, V; then fifteen blocks in image order,
// each float32 min, float32 max, int32 count and count float32 values. The
// trainer chooses the ranges (shared groups included); this program only
// checks the counts against the shape and quantises.
//
// Usage: export_nmt_model WEIGHTS IMAGE
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "nlp/lexmora/vesk/nmt_decoder/model_image.h"
#include "nlp/lexmora/vesk/nmt_decoder/testing/model_image_writer.h"

namespace {

class Reader {
 public:
  explicit Reader(std::string bytes) : bytes_(std::move(bytes)) {}
  template <typename T>
  bool Read(T* value) {
    if (bytes_.size() - pos_ < sizeof(T)) return false;
    std::memcpy(value, bytes_.data() + pos_, sizeof(T));
    pos_ += sizeof(T);
    return true;
  }
  bool AtEnd() const { return pos_ == bytes_.size(); }

 private:
  std::string bytes_;
  size_t pos_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: export_nmt_model WEIGHTS IMAGE\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  Reader reader(std::string(std::istreambuf_iterator<char>(in), {}));
  int32_t n = 0, s = 0, v = 0;
  if (!reader.Read(&n) || !reader.Read(&s) || !reader.Read(&v) || n <= 0 || s <= 0 ||
      v <= 0) {
    std::cerr << "bad header\n";
    return 1;
  }
  morva_nmt::fixtures::RawModel model;
  for (int b = 0; b < morva_nmt::kNumModelBlocks; ++b) {
    float min = 0, max = 0;
    int32_t count = 0;
    if (!reader.Read(&min) || !reader.Read(&max) || !reader.Read(&count) ||
        count != morva_nmt::ModelBlockValues(b, n, s, v)) {
      std::cerr << "bad block " << morva_nmt::ModelBlockName(b) << "\n";
      return 1;
    }
    std::vector<float> values(count);
    for (float& x : values) {
      if (!reader.Read(&x)) {
        std::cerr << "short block " << morva_nmt::ModelBlockName(b) << "\n";
        return 1;
      }
    }
    model[b] = morva_nmt::fixtures::QuantizeBlock(values, min, max,
                                                  morva_nmt::ModelBlockIsRestricted(b));
  }
  if (!reader.AtEnd()) {
    std::cerr << "bytes after the last block\n";
    return 1;
  }
  const std::string image = morva_nmt::fixtures::WriteModelImage(model);
  std::ofstream out(argv[2], std::ios::binary);
  out.write(image.data(), static_cast<std::streamsize>(image.size()));
  if (!out) {
    std::cerr << "cannot write " << argv[2] << "\n";
    return 1;
  }
  std::cout << "wrote " << image.size() << " bytes\n";
  return 0;
}
