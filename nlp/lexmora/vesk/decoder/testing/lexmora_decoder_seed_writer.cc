// Writes writer-made inputs of lexmora_decoder_fuzzer into the folder
// argv[1] (made when missing).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "nlp/lexmora/vesk/decoder/testing/lexmora_decoder_fuzz_input.h"
#include "nlp/lexmora/vesk/decoder/testing/options_writer.h"

namespace {

using vesk::fixtures::EncodeFuzzInput;
using vesk::fixtures::FuzzEntry;

// Opens dir/name for binary output, replacing any file already there, and reports whether the open
// and the write both left the stream in a good state.
bool Write(const std::string& dir, const std::string& name, const std::string& bytes) {
  std::ofstream out(dir + "/" + name, std::ios::binary);
  out << bytes;
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  // Exactly one argument, the folder, is accepted; anything else prints usage and exits with
  // status 2.
  if (argc != 2) {
    fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  std::error_code ec;
  // Errors go to ec and are ignored; a folder that cannot be made shows up as a failed write
  // below.
  std::filesystem::create_directories(dir, ec);

  vesk::fixtures::ModeSettings text;
  vesk::fixtures::ModeSettings distortion;
  distortion.monotone_weight = -1.0f;
  // lm starts as a copy of distortion, so it keeps the monotone_weight of -1 and adds language
  // model weights and order 2.
  vesk::fixtures::ModeSettings lm = distortion;
  lm.lm_weight = {-1.0f, -0.5f, -2.0f};
  lm.lm_order = 2;
  vesk::fixtures::ModeSettings speech = text;
  speech.mode = vesk::DecoderModeOptions::SPEECH;
  speech.jump_width = 0;
  const std::string plain = vesk::fixtures::Blob(vesk::fixtures::MakeOptions({text}));
  // with_lm holds two modes, lm then speech, in that order.
  const std::string with_lm =
      vesk::fixtures::Blob(vesk::fixtures::MakeOptions({lm, speech}));
  const std::string reordering =
      vesk::fixtures::Blob(vesk::fixtures::MakeOptions({distortion}));

  const std::vector<FuzzEntry> phrases = {
      {0, 0, -4}, {1, 1, -2}, {4, 3, 0}, {5, 7, -1}, {2, 2, 3}, {6, 6, -8}};
  struct Seed {
    const char* name;
    std::string bytes;
  };
  // Each seed's name becomes its file name in dir; most seeds reuse the same phrase table with
  // different options and inputs.
  const std::vector<Seed> seeds = {
      {"two_word_phrase", EncodeFuzzInput(plain, 0, {0, 1}, {{4, 3, 0}})},
      {"empty_table", EncodeFuzzInput(plain, 0, {0, 1, 2}, {})},
      {"identity_only", EncodeFuzzInput(plain, 2, {0, 1}, phrases)},
      {"language_model", EncodeFuzzInput(with_lm, 1, {0, 1, 2, 3}, phrases)},
      {"speech_mode", EncodeFuzzInput(with_lm, 1 | (2 << 2), {2, 1, 0}, phrases)},
      {"reordering", EncodeFuzzInput(reordering, 0, {3, 2, 1, 0, 1, 2}, phrases)},
      {"blank_in_token", EncodeFuzzInput(plain, 0, {5, 2}, phrases)},
      {"odd_scores", EncodeFuzzInput(reordering, 1, {0, 1, 2},
                                     {{0, 0, 0x7F}, {1, 1, -128}, {2, 2, 0}})},
      {"bad_blob", EncodeFuzzInput("7:\x08", 0, {0}, phrases)},
  };
  for (const Seed& seed : seeds) {
    // The first failing write ends the run with status 1; files written before it stay.
    if (!Write(dir, seed.name, seed.bytes)) {
      fprintf(stderr, "cannot write %s/%s\n", dir.c_str(), seed.name);
      return 1;
    }
  }
  return 0;
}
