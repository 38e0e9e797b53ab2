// Proves that written dictionary files are usable: loads them with the
// library's own loader (the translation API, as an application does, with
// its cache files in a directory of the caller's) and translates one phrase.
// A dictionary that fails here would fail the same way on the device.
#ifndef TOOLS_DICT_BUILDER_BUILT_DICTIONARY_CHECK_H_
#define TOOLS_DICT_BUILDER_BUILT_DICTIONARY_CHECK_H_

#include <string>

namespace translating::dict_builder {

struct BuiltDictionary {
  std::string source, target;  // language codes as the files are named
  std::string dir;             // where the three files are
  std::string cache_dir;       // an existing empty directory for the load's cache files
  bool neural = false;         // load and translate on the neural road
  std::string phrase;          // a source phrase of the table
};

// True when the dictionary loads and translates `phrase` into a non-empty
// text; otherwise false with the load's code and reason in *error.
bool LoadAndTranslate(const BuiltDictionary& dict, std::string* error);

}  // namespace translating::dict_builder

#endif  // TOOLS_DICT_BUILDER_BUILT_DICTIONARY_CHECK_H_
