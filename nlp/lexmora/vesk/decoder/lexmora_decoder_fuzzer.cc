// Decoder options from a dictionary and one sentence against a small phrase
// table: whatever the bytes, building the front and decoding must neither
// crash nor end the process. Input layout (see lexmora_decoder_fuzz_input.h):
// option blob, flags, tokens, table entries.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "absl/flags/flag.h"
#include "base/base_flags.h"
#include "nlp/lexmora/vesk/decoder/lexmora_decoder.h"
#include "nlp/lexmora/vesk/decoder/testing/lexmora_decoder_fuzz_input.h"
#include "nlp/morva/mobile/testing/lm_fixtures.h"

namespace {

const ApproxMapLM* Model() {
  static morva_mt::fixtures::TestLm* const model =
      morva_mt::fixtures::BuildLm(
          "<S>\t1.0\n</S>\t1.0\nA\t0.5\nB\t0.7\nC\t2.0\n<S> A\t0.4\nA B\t0.3\nA B C\t0.2\n"
          "B </S>\t0.6\n")
          .release();
  return model != nullptr ? model->lm.get() : nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    absl::SetFlag(&FLAGS_min_log_level, 3);
    return true;
  }();
  (void)quiet;
  vesk::fixtures::FuzzInput input;
  if (!vesk::fixtures::DecodeFuzzInput(data, size, &input)) return 0;

  bool ok = false;
  vesk::LexmoraDecoderOptions options(input.blob, &ok);
  if (!ok) return 0;
  // The dictionary state refuses options without a TEXT mode.
  if (options.modes.count(vesk::TEXT) == 0) return 0;
  if (input.use_lm) options.lm = Model();

  vesk::LexmoraDecoder decoder(options);
  decoder.SetMode(input.mode);
  const std::vector<vesk::LexmoraPiece> pieces =
      decoder.Decode(input.Tokens(), input.table, input.identity_only);
  // Every piece covers at least one source word.
  for (const vesk::LexmoraPiece& piece : pieces) {
    if (piece.length < 1) abort();
  }
  return 0;
}
