// Writes the English-to-Spanish demo dictionaries:
//   write_demo_dictionaries <phrase dir> <neural dir> <trained model dir>
// Both directories must exist.
#include <iostream>
#include <string>

#include "translating/native_app/dictionary/testing/demo_dictionaries.h"

int main(int argc, char** argv) {
  namespace fx = translating::native_app::mergeddict::fixtures;
  if (argc != 4) {
    std::cerr << "usage: " << argv[0] << " <phrase dir> <neural dir> <trained model dir>\n";
    return 2;
  }
  std::string error;
  fx::StateDictionaryOptions neural;
  if (!fx::WriteStateDictionary(argv[1], fx::PhraseDemoDictionary(), &error) ||
      !fx::NeuralDemoDictionary(argv[3], &neural, &error) ||
      !fx::WriteStateDictionary(argv[2], neural, &error)) {
    std::cerr << error << "\n";
    return 1;
  }
  return 0;
}
