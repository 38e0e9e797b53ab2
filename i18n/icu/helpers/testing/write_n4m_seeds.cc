// Seed writer of n4m_fuzzer: the normaliser seed texts as they are.
#include <string>

#include "absl/strings/str_cat.h"
#include "i18n/icu/helpers/testing/normalizer_seed_texts.h"
#include "util/fuzzing/seed_files.h"

namespace {

bool WriteSeeds(const std::string& dir) {
  bool ok = true;
  int index = 0;
  for (const std::string& text : kelpicu::fixtures::NormalizerSeedTexts()) {
    ok &= util::fuzzing::WriteSeed(dir, absl::StrCat("text_", index++), text);
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  return util::fuzzing::SeedWriterMain(argc, argv, &WriteSeeds);
}
