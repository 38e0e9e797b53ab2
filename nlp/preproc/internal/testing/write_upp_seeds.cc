// Writes the seed corpus of preproc_universal_preprocessing_fuzzer: a flags
// byte, a language byte and a text (see the fuzz target). Hand-made texts
// cover translation markup (whole, glued, empty, broken), invalid bytes,
// Burmese, Hawaiian, Thai with digits and the blank characters; a fixed-seed
// generator adds texts stitched from the same fragments.
#include <random>
#include <string>
#include <vector>

#include "absl/strings/str_cat.h"
#include "i18n/languages/language_enum.h"
#include "util/fuzzing/seed_files.h"

namespace {

const std::vector<std::string>& Fragments() {
  static const std::vector<std::string>* const fragments = new std::vector<std::string>{
      "a <translation text=\"X\">p q</translation> d",
      "ab<translation text='X'>q</translation>",
      "ab<translation text='X'></translation>c",
      "<translation text=\"\">x</translation>",
      "<translation text=\"Y\">",
      "</translation>",
      "<translation  text = 'Z' >w</translation >",
      "don't (stop) \"now\"!!!",
      "10:30pm, 1,000.50 3-5日 2019年",
      "well-known www.ex-ample.com a@b.org",
      "\xFF\xFE\xC3",
      "\xE1\x80\x99\xE1\x80\xBC\xE1\x80\x94\xE1\x80\xBA\xE1\x80\x99\xE1\x80\xAC",  // Burmese
      "Hawai\xCA\xBBi \xCA\xBB\xC4\x81ina",                                        // Hawaiian
      "\xE0\xB8\xA3\xE0\xB8\xB2\xE0\xB8\x84\xE0\xB8\xB2"
      "100",  // Thai
      "a\xE1\x8D\xA1"
      "b\xE1\x8D\xA1\xE1\x8D\xA1"
      "c",  // U+1361
      "\xEF\xBB\xBF \xC2\xAD\r\n\t\xE2\x80\xA8",
      "\xE0\xAE\xAA\xE0\xAE\xBE\xE0\xAE\x95\xE0\xAF\x8D \xE0\xAE\x95\xE0\xAE\xA3",  // Tamil
      "-",
      " ",
      "\t",
  };
  return *fragments;
}

bool WriteSeeds(const std::string& dir) {
  const int languages[] = {i18n::languages::ENGLISH,  i18n::languages::BURMESE,
                           i18n::languages::HAWAIIAN, i18n::languages::THAI,
                           i18n::languages::TAMIL,    i18n::languages::UNKNOWN_LANGUAGE};
  int n = 0;
  for (const std::string& fragment : Fragments()) {
    for (int flags : {0, 1, 2, 4}) {
      const int language = languages[n % 6];
      const std::string seed = absl::StrCat(std::string(1, static_cast<char>(flags)),
                                            std::string(1, static_cast<char>(language)), fragment);
      if (!util::fuzzing::WriteSeed(dir, absl::StrCat("fragment_", n++), seed)) return false;
    }
  }
  std::mt19937 random(17);
  for (int i = 0; i < 200; ++i) {
    std::string seed(1, static_cast<char>(random() % 16));
    seed.push_back(static_cast<char>(languages[random() % 6]));
    const int pieces = 1 + random() % 6;
    for (int p = 0; p < pieces; ++p) {
      const std::string& fragment = Fragments()[random() % Fragments().size()];
      // A random cut of the fragment, so markup and characters break apart.
      const size_t cut = random() % (fragment.size() + 1);
      seed += (random() % 2 == 0) ? fragment : fragment.substr(0, cut);
      const char glue[] = {' ', ' ', '\t', '\n', 'x', '<', '>', '"'};
      seed.push_back(glue[random() % sizeof(glue)]);
    }
    if (!util::fuzzing::WriteSeed(dir, absl::StrCat("random_", i), seed)) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) { return util::fuzzing::SeedWriterMain(argc, argv, &WriteSeeds); }
