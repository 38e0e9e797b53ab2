// Writes a small dictionary of valid containers:
//   write_test_dictionary <dir> <source> <target> [version, default 25]
#include <cstdio>
#include <string>

#include "translating/native_app/dictionary/testing/test_dictionary.h"

// Command-line front for WriteTestDictionary: it exits with 2 on a wrong argument count, 1 when a
// file cannot be written and 0 on success.
int main(int argc, char** argv) {
  if (argc < 4 || argc > 5) {
    fprintf(stderr, "usage: %s <dir> <source> <target> [version]\n", argv[0]);
    return 2;
  }
  // A fourth argument replaces the default version "25".
  const std::string version = argc == 5 ? argv[4] : "25";
  if (!translating::native_app::mergeddict::fixtures::WriteTestDictionary(argv[1], argv[2],
                                                                        argv[3], version)) {
    fprintf(stderr, "cannot write the dictionary files into %s\n", argv[1]);
    return 1;
  }
  return 0;
}
