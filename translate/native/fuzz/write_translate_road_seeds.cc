// Seeds of translate_road_fuzzer: short texts on both roads with a few
// request options, and caller language codes (the dictionaries' own, a
// normalised one, one that is no language tag).
#include <string>
#include <vector>

#include "util/fuzzing/seed_files.h"

namespace {

std::string Seed(int flags, const std::string& rest) {
  return std::string(1, static_cast<char>(flags)) + rest;
}

bool WriteSeeds(const std::string& dir) {
  const std::vector<std::string> seeds = {
      Seed(0 | 4, "Hello world. The cat eats."),
      Seed(0 | 8 | 16, "good morning"),
      Seed(1 | 4, "hola mundo. el gato come."),
      Seed(1 | 16, "el perro grande"),
      Seed(0, "caf\xC3\xA9 \xE6\x97\xA5 hello\tworld!"),
      Seed(2, std::string("en\0es\0hello world", 17)),
      Seed(3, std::string("es\0de\0hola mundo", 16)),
      Seed(2, std::string("zh-Hant\0en\0x", 12)),
      Seed(2, std::string("../../x\0en\0hello", 16)),
  };
  return util::fuzzing::WriteNumberedSeeds(dir, seeds);
}

}  // namespace

int main(int argc, char** argv) { return util::fuzzing::SeedWriterMain(argc, argv, WriteSeeds); }
