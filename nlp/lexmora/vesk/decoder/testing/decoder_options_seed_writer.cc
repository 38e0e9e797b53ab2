// Writes writer-made decoder-options messages into the folder argv[1] (made
// when missing): the seeds of decoder_options_fuzzer.
#include <string>

#include "nlp/lexmora/vesk/decoder/decoder_options.pb.h"
#include "util/fuzzing/seed_files.h"

namespace {

// Builds three seeds: an empty message, a typical one with TEXT and SPEECH entries, and a mode
// entry made from raw bytes.
bool WriteSeeds(const std::string& dir) {
  vesk::DecoderOptions empty;

  vesk::DecoderOptions typical;
  typical.set_src_lang(0);
  typical.set_trg_lang(5);
  vesk::DecoderModeOptions* text = typical.add_mode_options();
  text->set_mode(vesk::DecoderModeOptions::TEXT);
  text->set_pt_weight(0.8f);
  text->add_lm_weight(0.5f);
  text->add_lm_weight(0.25f);
  text->set_jump_width(3);
  text->set_preproc_todo("left:finalpunct:right");
  vesk::DecoderModeOptions* speech = typical.add_mode_options();
  speech->set_mode(vesk::DecoderModeOptions::SPEECH);
  speech->set_int_option_23(-1);
  speech->set_extra_flag(true);

  // A mode entry with an unknown mode (5) and lm_weight sent packed.
  vesk::DecoderOptions odd;
  std::string mode_bytes("\x08\x05\x1A\x08", 4);
  const float weights[2] = {1.0f, 2.0f};
  // The two floats are appended as they lie in memory, so the packed weights take the host's byte
  // order.
  mode_bytes.append(reinterpret_cast<const char*>(weights), sizeof(weights));
  odd.add_mode_options()->ParseFromString(mode_bytes);

  bool ok = util::fuzzing::WriteSeed(dir, "empty", empty.SerializeAsString());
  // The &= lets every write run even after one fails; the result is true only if all three
  // succeed.
  ok &= util::fuzzing::WriteSeed(dir, "typical", typical.SerializeAsString());
  ok &= util::fuzzing::WriteSeed(dir, "unknown_mode_packed", odd.SerializeAsString());
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  return util::fuzzing::SeedWriterMain(argc, argv, &WriteSeeds);
}
