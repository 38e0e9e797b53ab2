// Fuzz target of the builder's check of a user's neural model: a
// word-piece model (u32 little-endian length, then the bytes), then the
// options, vocabularies and model image in the neural-model fuzz format
// (nmt_fuzz_input.h), through CheckNeuralModel.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "nlp/lexmora/vesk/nmt_decoder/testing/nmt_fuzz_input.h"
#include "tools/dict_builder/neural_model_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  uint32_t length = 0;
  std::memcpy(&length, data, 4);
  const size_t wpm_size = std::min<size_t>(length, size - 4);
  translating::dict_builder::NeuralModelFiles model;
  model.wpm.assign(reinterpret_cast<const char*>(data) + 4, wpm_size);
  const morva_nmt::fixtures::FuzzParts parts =
      morva_nmt::fixtures::SplitFuzzInput(data + 4 + wpm_size, size - 4 - wpm_size);
  model.options = parts.options;
  model.src_vocab = parts.src_vocab;
  model.trg_vocab = parts.shared_vocab ? parts.src_vocab : parts.trg_vocab;
  model.graph = parts.image;
  std::string error;
  translating::dict_builder::CheckNeuralModel(model, "model", &error);
  return 0;
}
