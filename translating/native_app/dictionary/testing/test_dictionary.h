// A small dictionary of valid containers for tests and demos.
//
// WriteTestDictionary writes the three dictionary files of the pair
// (source, target) with the given version into `dir`: "_both" holds an
// Encoding segment and a word list of each side, "_from_<source>" a
// translation table of the source side that depends on the source word
// list, "_update" only its End segment. The codes are normalised like the
// loader's. Returns false when a file cannot be written.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_TESTING_TEST_DICTIONARY_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_TESTING_TEST_DICTIONARY_H_

#include <string>

namespace translating::native_app::mergeddict::fixtures {

bool WriteTestDictionary(const std::string& dir, const std::string& source,
                         const std::string& target, const std::string& version);

}  // namespace translating::native_app::mergeddict::fixtures

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_TESTING_TEST_DICTIONARY_H_
