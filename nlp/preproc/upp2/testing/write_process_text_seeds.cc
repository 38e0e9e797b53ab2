// Writes the seed corpus of the universal preprocessor's fuzz target into
// the folder given as the only argument.
#include <cstdio>
#include <string>

#include "nlp/preproc/upp2/testing/process_text_check.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
    return 2;
  }
  std::string error;
  if (!nlp::universal_preprocessor::fixtures::WriteProcessTextSeeds(argv[1], &error)) {
    fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  return 0;
}
