/*
 * Turns a list of ModeSettings into a DecoderOptions message with the given source and target
 * languages, adding one mode_options entry per setting in list order, and frames a serialized
 * message as its decimal byte count, a colon and the bytes.
 */
#include "nlp/lexmora/vesk/decoder/testing/options_writer.h"

namespace vesk::fixtures {

DecoderOptions MakeOptions(const std::vector<ModeSettings>& modes, int src, int trg) {
  DecoderOptions message;
  message.set_src_lang(src);
  message.set_trg_lang(trg);
  for (const ModeSettings& m : modes) {
    DecoderModeOptions* mode = message.add_mode_options();
    mode->set_mode(m.mode);
    mode->set_pt_weight(m.pt_weight);
    for (float w : m.lm_weight) mode->add_lm_weight(w);
    mode->set_monotone_weight(m.monotone_weight);
    mode->set_lm_order(m.lm_order);
    mode->set_jump_width(m.jump_width);
    mode->set_beamsize_cardinality(m.beamsize_cardinality);
    mode->set_beamsize_coverage(m.beamsize_coverage);
  }
  return message;
}

std::string Blob(const DecoderOptions& message) {
  const std::string bytes = message.SerializeAsString();
  // For example a 12-byte message becomes "12:" followed by those 12 bytes.
  return std::to_string(bytes.size()) + ":" + bytes;
}

}  // namespace vesk::fixtures
