// Seed writers of the fuzz targets: each is a small program that writes
// writer-made inputs into the folder named by its first argument.
#ifndef UTIL_FUZZING_SEED_FILES_H_
#define UTIL_FUZZING_SEED_FILES_H_

#include <string>
#include <vector>

#include "absl/strings/string_view.h"

namespace util::fuzzing {

// Writes `bytes` to <dir>/<name>, creating <dir> as needed. False (with a
// line on standard error) when the file cannot be written.
bool WriteSeed(const std::string& dir, const std::string& name, absl::string_view bytes);

// Writes seeds[i] to <dir>/seed_<i> for every i; false when one failed.
bool WriteNumberedSeeds(const std::string& dir, const std::vector<std::string>& seeds);

// main() of a seed writer: checks the arguments, calls `write(dir)` and
// turns its result into the exit status.
int SeedWriterMain(int argc, char** argv, bool (*write)(const std::string& dir));

}  // namespace util::fuzzing

#endif  // UTIL_FUZZING_SEED_FILES_H_
