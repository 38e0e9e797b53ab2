/*
 * Writes test model images and builds the block contents for them. QuantizeBlock and RandomModel
 * fill RawBlocks, and SetAllToZeroPoint rewrites their bytes. WriteBlock serialises one block, and
 * WriteModelImage concatenates every block of a RawModel in array order. Quantisation goes through
 * the library's ComputeQuantParams and QuantizeValues, so the range written in a header gives the
 * same zero point and scale that produced the bytes.
 */
#include "nlp/lexmora/vesk/nmt_decoder/testing/model_image_writer.h"

#include <cstring>
#include <random>

#include "absl/strings/str_cat.h"
#include "nlp/lexmora/vesk/nmt_decoder/quantization.h"

namespace morva_nmt {
namespace fixtures {
namespace {

template <typename T>
void AppendLittleEndian(T value, std::string* out) {
  char bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));  // the host is little-endian
  out->append(bytes, sizeof(T));
}

}  // namespace

std::string WriteBlock(const RawBlock& block) {
  std::string out;
  AppendLittleEndian<float>(block.min, &out);
  AppendLittleEndian<float>(block.max, &out);
  // The size field counts data bytes. With override_size set, any value is written instead,
  // including negative ones.
  AppendLittleEndian<int32_t>(
      block.override_size ? block.size_field : static_cast<int32_t>(block.data.size()), &out);
  // The fourth header word is always 0, completing the 16-byte header.
  AppendLittleEndian<int32_t>(0, &out);
  out.append(reinterpret_cast<const char*>(block.data.data()), block.data.size());
  // Pads to the next multiple of 16; the outer % 16 leaves an already aligned block unpadded. For
  // example, 16 header bytes plus 5 data bytes make 21 and get 11 zeros, while 32 bytes get none.
  out.append((16 - out.size() % 16) % 16, '\0');
  return out;
}

std::string WriteModelImage(const RawModel& model) {
  std::string out;
  for (const RawBlock& block : model) out += WriteBlock(block);
  return out;
}

RawBlock QuantizeBlock(const std::vector<float>& values, float min, float max, bool restricted) {
  RawBlock block;
  block.min = min;
  block.max = max;
  uint8_t zero_point;
  float scale;
  // The zero point and scale come from min, max and the restricted flag alone, which is why
  // storing min and max in the header is enough to undo the quantisation.
  nlp::nmt::ComputeQuantParams(min, max, restricted, &zero_point, &scale);
  block.data.resize(values.size());
  nlp::nmt::QuantizeValues(values.data(), static_cast<int>(values.size()), zero_point, scale,
                           restricted ? 1 : 0, block.data.data());
  return block;
}

RawModel RandomModel(const ModelShape& shape, uint32_t seed) {
  std::mt19937 rng(seed);
  RawModel model;
  for (int b = 0; b < kNumModelBlocks; ++b) {
    RawBlock& block = model[b];
    const bool restricted = ModelBlockIsRestricted(b);
    // Restricted blocks draw bytes from 1 to 255, the others from 0 to 255. The same seed and
    // shape always give the same model.
    std::uniform_int_distribution<int> byte(restricted ? 1 : 0, 255);
    block.data.resize(ModelBlockValues(b, shape.n, shape.s, shape.v));
    for (uint8_t& value : block.data) value = static_cast<uint8_t>(byte(rng));
    switch (b) {
      case kEncEmb:
      case kDecEmb:
        block.min = -2.0f, block.max = 2.0f;
        break;
      case kAttenU:
      case kAttenW:
      case kAttenV:
        block.min = -0.8f, block.max = 0.9f;
        break;
      case kSoftmaxWTrans:
        block.min = -0.5f, block.max = 0.7f;
        break;
      case kSoftmaxB:
        block.min = -3.0f, block.max = 2.0f;
        break;
      default:
        block.min = -1.0f, block.max = 1.0f;
    }
  }
  return model;
}

void SetAllToZeroPoint(RawModel* model) {
  for (int b = 0; b < kNumModelBlocks; ++b) {
    // The softmax bias keeps its bytes, so the bias alone sets the logits.
    if (b == kSoftmaxB) continue;
    RawBlock& block = (*model)[b];
    uint8_t zero_point;
    float scale;
    nlp::nmt::ComputeQuantParams(block.min, block.max, ModelBlockIsRestricted(b), &zero_point,
                                 &scale);
    // Every byte equals the zero point computed from the block's own range, so each value of the
    // block dequantises to zero.
    std::fill(block.data.begin(), block.data.end(), zero_point);
  }
}

std::string VocabText(int entries) {
  // Ids 0, 1 and 2 are the special words. An entries value below 3 still gives all three lines.
  std::string text = "<s>\n</s>\n<unk>\n";
  for (int i = 3; i < entries; ++i) absl::StrAppend(&text, "w", i, "\n");
  return text;
}

}  // namespace fixtures
}  // namespace morva_nmt
