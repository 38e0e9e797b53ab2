// Writes the seed corpus of the universal preprocessor's fuzz target into
// the folder given as the only argument.
#include "nlp/preproc/upp2/testing/process_text_check.h"
#include "util/fuzzing/seed_files.h"

int main(int argc, char** argv) {
  using nlp::universal_preprocessor::fixtures::WriteProcessTextSeeds;
  return util::fuzzing::SeedWriterMain(argc, argv, &WriteProcessTextSeeds);
}
