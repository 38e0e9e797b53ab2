// Decoder-options bytes (as a dictionary carries them) in: parsing must
// never fail unsafely, and whatever parses must survive a round trip
// through its serialised form unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "nlp/lexmora/vesk/decoder/decoder_options.pb.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vesk::DecoderOptions options;
  if (!options.ParseFromArray(data, static_cast<int>(size))) return 0;
  float sum = 0;
  for (const vesk::DecoderModeOptions& mode : options.mode_options()) {
    sum += static_cast<float>(mode.mode()) + mode.pt_weight();
    for (float w : mode.lm_weight()) sum += w;
    sum += static_cast<float>(mode.preproc_todo().size());
  }
  const std::string once = options.SerializeAsString();
  vesk::DecoderOptions again;
  if (!again.ParseFromString(once) || again.SerializeAsString() != once) abort();
  return sum == 12345.0f ? 1 : 0;
}
