// Writes writer-made decoder-options messages into the folder argv[1] (made
// when missing): the seeds of decoder_options_fuzzer.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "nlp/lexmora/vesk/decoder/decoder_options.pb.h"

namespace {

bool Write(const std::string& dir, const std::string& name, const std::string& bytes) {
  std::ofstream out(dir + "/" + name, std::ios::binary);
  out << bytes;
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);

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
  mode_bytes.append(reinterpret_cast<const char*>(weights), sizeof(weights));
  odd.add_mode_options()->ParseFromString(mode_bytes);

  bool ok = Write(dir, "empty", empty.SerializeAsString());
  ok &= Write(dir, "typical", typical.SerializeAsString());
  ok &= Write(dir, "unknown_mode_packed", odd.SerializeAsString());
  if (!ok) {
    fprintf(stderr, "cannot write seeds into %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
