// Writes the demo dictionaries:
//   write_demo_dictionaries <phrase dir> <neural dir> <trained model dir>
//       [<es-en dir> <en-de dir> <revised phrase dir>]
// The English-to-Spanish phrase-based and neural ones, and optionally the
// two hops of Spanish to German through English and a revised
// English-to-Spanish phrase-based one. The directories must exist.
#include <iostream>
#include <string>

#include "translating/native_app/dictionary/testing/demo_dictionaries.h"

int main(int argc, char** argv) {
  namespace fx = translating::native_app::mergeddict::fixtures;
  if (argc != 4 && argc != 7) {
    std::cerr << "usage: " << argv[0]
              << " <phrase dir> <neural dir> <trained model dir>"
                 " [<es-en dir> <en-de dir> <revised phrase dir>]\n";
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
  if (argc == 7 &&
      (!fx::WriteStateDictionary(argv[4], fx::SpanishEnglishDemoDictionary(), &error) ||
       !fx::WriteStateDictionary(argv[5], fx::EnglishGermanDemoDictionary(), &error) ||
       !fx::WriteStateDictionary(argv[6], fx::RevisedPhraseDemoDictionary(), &error))) {
    std::cerr << error << "\n";
    return 1;
  }
  return 0;
}
