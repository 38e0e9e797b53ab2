// Writes the seeds of neural_model_check_fuzzer into the folder given as
// argv[1]: the neural-model fuzz seeds, each behind a word-piece model that
// knows only the two marks, behind one that also knows the pieces "a" and
// "b", and behind an empty one.
#include <cstdint>
#include <cstring>
#include <string>

#include "absl/strings/str_cat.h"
#include "nlp/lexmora/vesk/nmt_decoder/testing/nmt_seed_models.h"
#include "nlp/lexmora/vesk/nmt_decoder/testing/wordpiece_model_writer.h"
#include "util/fuzzing/seed_files.h"

namespace {

namespace fx = morva_nmt::fixtures;

std::string WithWordPieces(const std::string& wpm, const std::string& rest) {
  const uint32_t length = static_cast<uint32_t>(wpm.size());
  char prefix[4];
  std::memcpy(prefix, &length, 4);
  return std::string(prefix, 4) + wpm + rest;
}

bool WriteSeeds(const std::string& dir) {
  const std::pair<const char*, std::string> models[] = {
      {"marks", fx::SerializeWordPieceModel(fx::MarkedModel({}))},
      {"ab", fx::SerializeWordPieceModel(fx::MarkedModel({"a", "b"}))},
      {"empty", ""},
  };
  bool ok = true;
  for (const auto& [name, bytes] : fx::NmtFuzzSeeds()) {
    for (const auto& [wpm_name, wpm] : models) {
      ok &= util::fuzzing::WriteSeed(dir, absl::StrCat(wpm_name, "_", name),
                                     WithWordPieces(wpm, bytes));
    }
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  return util::fuzzing::SeedWriterMain(argc, argv, &WriteSeeds);
}
