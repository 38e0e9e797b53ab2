/*
 * Writes seed files and supplies the main() of seed writers. Failures are reported on standard
 * error and as false.
 */
#include "util/fuzzing/seed_files.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace util::fuzzing {

bool WriteSeed(const std::string& dir, const std::string& name, absl::string_view bytes) {
  std::error_code error;
  // This error is left unchecked: a directory that cannot be made shows up as the stream failing,
  // which is reported below.
  std::filesystem::create_directories(dir, error);
  std::ofstream out(std::filesystem::path(dir) / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    fprintf(stderr, "cannot write %s/%s\n", dir.c_str(), name.c_str());
    return false;
  }
  return true;
}

bool WriteNumberedSeeds(const std::string& dir, const std::vector<std::string>& seeds) {
  bool ok = true;
  for (size_t i = 0; i < seeds.size(); ++i) {
    ok &= WriteSeed(dir, "seed_" + std::to_string(i), seeds[i]);
  }
  return ok;
}

int SeedWriterMain(int argc, char** argv, bool (*write)(const std::string& dir)) {
  // Exit status 2 marks a usage error, apart from the 1 of a failed write.
  if (argc != 2) {
    fprintf(stderr, "usage: %s <seed dir>\n", argv[0]);
    return 2;
  }
  return write(argv[1]) ? 0 : 1;
}

}  // namespace util::fuzzing
