// Writes the English-to-Spanish demo dictionary with one more source word of
// LENGTH letters into DIR (which must exist):
//   write_long_word_dictionary <dir> <length>
// Tests use it to load dictionaries whose longest word decides the size of
// the OCR index.
#include <cstdlib>
#include <iostream>
#include <string>

#include "translating/native_app/dictionary/testing/demo_dictionaries.h"

int main(int argc, char** argv) {
  namespace fx = translating::native_app::mergeddict::fixtures;
  if (argc != 3 || std::atol(argv[2]) <= 0) {
    std::cerr << "usage: " << argv[0] << " <dir> <length>\n";
    return 2;
  }
  fx::StateDictionaryOptions options = fx::PhraseDemoDictionary();
  options.translations.emplace_back(std::string(std::atol(argv[2]), 'a'), "largo");
  std::string error;
  if (!fx::WriteStateDictionary(argv[1], options, &error)) {
    std::cerr << error << "\n";
    return 1;
  }
  return 0;
}
