// Test writer of model memory images, kept apart from the reader.
//
// A RawBlock holds a block's header values and its bytes as they will be
// written; QuantizeBlock makes one from float values over a range, the way
// the network dequantises it. WriteModelImage lays blocks out with the
// 16-byte header and zero padding. RandomModel builds a fixed-seed model of
// any shape whose restricted blocks avoid byte 0.
#ifndef NLP_LEXMORA_VESK_NMT_DECODER_TESTING_MODEL_IMAGE_WRITER_H_
#define NLP_LEXMORA_VESK_NMT_DECODER_TESTING_MODEL_IMAGE_WRITER_H_

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "nlp/lexmora/vesk/nmt_decoder/model_image.h"

namespace morva_nmt {
namespace fixtures {

struct RawBlock {
  float min = -1.0f;
  float max = 1.0f;
  std::vector<uint8_t> data;
  // Written in place of data.size() when set (for broken images).
  bool override_size = false;
  int32_t size_field = 0;
};

using RawModel = std::array<RawBlock, kNumModelBlocks>;

// One block: header, data, zero padding to a multiple of 16 bytes.
std::string WriteBlock(const RawBlock& block);

// The fifteen blocks back to back.
std::string WriteModelImage(const RawModel& model);

// Quantises values over [min, max] (full or restricted range).
RawBlock QuantizeBlock(const std::vector<float>& values, float min, float max, bool restricted);

struct ModelShape {
  int n = 4;
  int s = 10;
  int v = 10;
};

// A fixed-seed model: random bytes in every block (1..255 in restricted
// blocks), activation range [-2, 2], LSTM range [-1, 1], attention range
// [-0.8, 0.9], softmax weights [-0.5, 0.7], softmax bias [-3, 2].
RawModel RandomModel(const ModelShape& shape, uint32_t seed);

// Every block's bytes at its zero point, so every product is 0 and the
// logits equal the bias.
void SetAllToZeroPoint(RawModel* model);

// A vocabulary text with the three special words first, then "w3", "w4", ...
// up to `entries` lines.
std::string VocabText(int entries);

}  // namespace fixtures
}  // namespace morva_nmt

#endif  // NLP_LEXMORA_VESK_NMT_DECODER_TESTING_MODEL_IMAGE_WRITER_H_
