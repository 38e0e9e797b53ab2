// Writes the seeds of nmt_model_fuzzer into the folder given as argv[1]:
// valid models of a few shapes, and writer-made breakages of each part.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "nlp/lexmora/vesk/nmt_decoder/testing/nmt_seed_models.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path dir(argv[1]);
  std::filesystem::create_directories(dir);
  int written = 0;
  for (const auto& [name, bytes] : morva_nmt::fixtures::NmtFuzzSeeds()) {
    std::ofstream out(dir / name, std::ios::binary);
    out.write(bytes.data(), bytes.size());
    if (!out) {
      fprintf(stderr, "cannot write %s\n", (dir / name).c_str());
      return 1;
    }
    ++written;
  }
  fprintf(stderr, "%d seeds written\n", written);
  return 0;
}
