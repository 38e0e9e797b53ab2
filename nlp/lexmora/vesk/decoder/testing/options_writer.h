// Test-only writer of phrase-decoder option blobs ("<N>:" + message).
#ifndef NLP_LEXMORA_VESK_DECODER_TESTING_OPTIONS_WRITER_H_
#define NLP_LEXMORA_VESK_DECODER_TESTING_OPTIONS_WRITER_H_

#include <string>
#include <vector>

#include "nlp/lexmora/vesk/decoder/decoder_options.pb.h"

namespace vesk::fixtures {

// English to German.
inline constexpr int kEnglish = 0;
inline constexpr int kGerman = 5;

// Settings of one mode; unset fields keep the message defaults.
struct ModeSettings {
  DecoderModeOptions::Mode mode = DecoderModeOptions::TEXT;
  float pt_weight = 1.0f;
  std::vector<float> lm_weight;
  float monotone_weight = 0;
  int lm_order = 3;
  int jump_width = 4;
  int beamsize_cardinality = 5;
  int beamsize_coverage = 5;
};

DecoderOptions MakeOptions(const std::vector<ModeSettings>& modes, int src = kEnglish,
                           int trg = kGerman);

// The blob of `message`: its byte count, ':', its bytes.
std::string Blob(const DecoderOptions& message);

}  // namespace vesk::fixtures

#endif  // NLP_LEXMORA_VESK_DECODER_TESTING_OPTIONS_WRITER_H_
