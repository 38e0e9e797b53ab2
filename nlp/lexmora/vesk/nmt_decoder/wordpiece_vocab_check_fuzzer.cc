// Fuzz entry point of ValidateNmtWordPieces: a dictionary's word-piece model
// against its neural source vocabulary. Input: a 4-byte little-endian model
// length, the model bytes, then the vocabulary text (one entry a line). A
// length beyond the input takes all of it as the model.
#include <cstddef>
#include <cstdint>
#include <string>

#include "nlp/lexmora/vesk/nmt_decoder/decoder_spec.h"
#include "nlp/lexmora/vesk/nmt_decoder/wordpiece_vocab_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const size_t claimed = data[0] | (data[1] << 8) | (data[2] << 16) | (size_t{data[3]} << 24);
  const size_t model_size = claimed < size - 4 ? claimed : size - 4;
  const std::string model(reinterpret_cast<const char*>(data) + 4, model_size);
  // The vocabulary is read in place, as a dictionary's segment is.
  const std::string vocab(reinterpret_cast<const char*>(data) + 4 + model_size,
                          size - 4 - model_size);
  morva_nmt::GreedyDecoderSpec spec;
  spec.src_vocab_data = vocab.data();
  spec.src_vocab_size = vocab.size();
  std::string error;
  morva_nmt::ValidateNmtWordPieces(model, spec, &error);
  return 0;
}
