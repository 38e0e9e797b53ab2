// Seeds of dictionary_todo_fuzzer: todo lists of the state's components
// (in order, out of order, unknown, empty) each with a short text.
#include <string>
#include <vector>

#include "util/fuzzing/seed_files.h"

namespace {

bool WriteSeeds(const std::string& dir) {
  // Colon-joined component names, including a repeated pair, an unknown name ("nope") and an empty
  // list.
  const std::vector<std::string> todos = {"upp:lc",
                                          "upp_noseg:lc:add_period30",
                                          "upp_charseg:b2a:lc:add_period150",
                                          "b2a:upp:lc",
                                          "lc:upp",
                                          "upp:nope",
                                          "",
                                          "upp:lc:upp:lc"};
  const std::vector<std::string> texts = {"Hello world. The cat eats.",
                                          "GOOD morning, 12 cats & 3.5 km!",
                                          "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC hello\tworld"};
  std::vector<std::string> seeds;
  for (size_t i = 0; i < todos.size(); ++i) {
    seeds.push_back(todos[i] + "\n" + texts[i % texts.size()]);
  }
  return util::fuzzing::WriteNumberedSeeds(dir, seeds);
}

}  // namespace

// SeedWriterMain takes the output directory from the command line and calls WriteSeeds with it.
int main(int argc, char** argv) { return util::fuzzing::SeedWriterMain(argc, argv, WriteSeeds); }
