// Seed writer of markup_normalizer_fuzzer: each seed text behind control
// bytes that cover both normalisers, every mode, with and without reference
// decoding and offset map.
#include <string>

#include "absl/strings/str_cat.h"
#include "i18n/icu/helpers/testing/normalizer_seed_texts.h"
#include "util/fuzzing/seed_files.h"

namespace {

bool WriteSeeds(const std::string& dir) {
  bool ok = true;
  int index = 0;
  for (const std::string& text : kelpicu::fixtures::NormalizerSeedTexts()) {
    for (const char control : {'\x15', '\x1E', '\x04', '\x13'}) {
      ok &= util::fuzzing::WriteSeed(dir, absl::StrCat("markup_", index++),
                                     std::string(1, control) + text);
    }
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  return util::fuzzing::SeedWriterMain(argc, argv, &WriteSeeds);
}
