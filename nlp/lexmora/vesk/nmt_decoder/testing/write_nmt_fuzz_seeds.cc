// Writes the seeds of nmt_model_fuzzer into the folder given as argv[1]:
// valid models of a few shapes, and writer-made breakages of each part.
#include <string>

#include "nlp/lexmora/vesk/nmt_decoder/testing/nmt_seed_models.h"
#include "util/fuzzing/seed_files.h"

namespace {

bool WriteSeeds(const std::string& dir) {
  bool ok = true;
  for (const auto& [name, bytes] : morva_nmt::fixtures::NmtFuzzSeeds()) {
    ok &= util::fuzzing::WriteSeed(dir, name, bytes);
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  return util::fuzzing::SeedWriterMain(argc, argv, &WriteSeeds);
}
