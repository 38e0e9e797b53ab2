/*
 * Tests the CPU profiler's parts: the profile handler's frequency parsing and state, ProfileData's
 * bucket aggregation, eviction and file layout, the profile name taken from the environment, and
 * starting and stopping the whole profiler. Parse reads a written profile as machine words: a
 * five-word header, then records of count, depth and pcs, then a 0,1,0 trailer, and after it the
 * text memory map. Tests that change the environment or process-wide profiler state run in a
 * forked child through EXPECT_IN_SUBPROCESS, so the parent process keeps its defaults.
 */
#include "base/profiler.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/harbecinit.h"
#include "base/profile-handler.h"
#include "base/profiledata.h"
#include "gtest/gtest.h"

namespace {

// The body runs in a death-test child. The child exits with 1 when any expectation failed, so the
// parent sees the failure as a wrong exit code instead of losing it along with the child.
#define EXPECT_IN_SUBPROCESS(body) \
  EXPECT_EXIT({ body; std::exit(::testing::Test::HasFailure() ? 1 : 0); }, \
              ::testing::ExitedWithCode(0), "")

// The pid suffix keeps files from concurrent test processes apart.
std::string TempName(const char* tag) {
  return ::testing::TempDir() + "/profile_" + tag + "_" + std::to_string(getpid());
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct ProfileFile {
  std::vector<uintptr_t> header;
  std::vector<std::vector<uintptr_t>> samples;  // count, depth, pcs...
  std::string maps;
};

// Needs at least the five header words. Each record's second word is its depth, so a record {2, 1,
// a} takes three words and the next one starts right after it.
ProfileFile Parse(const std::string& bytes) {
  ProfileFile file;
  std::vector<uintptr_t> words(bytes.size() / sizeof(uintptr_t));
  memcpy(words.data(), bytes.data(), words.size() * sizeof(uintptr_t));
  file.header.assign(words.begin(), words.begin() + 5);
  size_t i = 5;
  // A record with count 0, depth 1 and pc 0 ends the samples. The loop relies on that trailer
  // being present in the bytes.
  while (!(words[i] == 0 && words[i + 1] == 1 && words[i + 2] == 0)) {
    const size_t depth = words[i + 1];
    file.samples.emplace_back(words.begin() + i, words.begin() + i + 2 + depth);
    i += 2 + depth;
  }
  file.maps = bytes.substr((i + 3) * sizeof(uintptr_t));
  return file;
}

// Zero, non-numeric, trailing junk, empty and null all fall back to 100. 5000 is capped to 4000.
TEST(ProfileHandlerTest, FrequencyFromEnvironmentValues) {
  const std::map<std::string, int> cases = {
      {"250", 250}, {"0", 100}, {"letters", 100}, {"12x", 100}, {"5000", 4000}, {"", 100}};
  for (const auto& [value, frequency] : cases) {
    EXPECT_EQ(ProfilingFrequencyFromValue(value.c_str()), frequency) << value;
  }
  EXPECT_EQ(ProfilingFrequencyFromValue(nullptr), 100);
  // Runs in a child because setenv changes the environment the handler state reads. Under the
  // default signal policy "profiling" is refused, so no callback is registered.
  EXPECT_IN_SUBPROCESS({
    setenv("CPUPROFILE_FREQUENCY", "250", 1);
    ProfileHandlerState state;
    ReadProfileHandlerState(&state);
    EXPECT_EQ(state.frequency, 250);
    EXPECT_FALSE(state.allowed);  // the signal policy refuses "profiling"
    EXPECT_EQ(state.callback_count, 0);
  });
}

// Four distinct stacks a, b, c and d fill bucket 0. Adding e evicts b, the first entry with the
// lowest count, and writes it out as three words (count, depth, pc). count() is 7 because it
// counts all seven Add calls. In the header, 10000 equals 1000000 divided by the 100 Hz frequency.
TEST(ProfileDataTest, AggregatesEvictsAndWritesTheFile) {
  const std::string path = TempName("data");
  ProfileData data;
  ASSERT_TRUE(data.Start(path.c_str(), 100));
  EXPECT_FALSE(data.Start(path.c_str(), 100));
  // Single-frame stacks k * 1024 all hash to bucket 0.
  const uintptr_t a = 1024, b = 2048, c = 3072, d = 4096, e = 5120;
  for (uintptr_t pc : {a, a, b, c, d}) data.Add(1, &pc);
  EXPECT_EQ(data.evictions(), 0);
  data.Add(1, &e);  // the bucket is full: b (first of the least counted) leaves
  EXPECT_EQ(data.evictions(), 1);
  EXPECT_EQ(data.total_bytes(), static_cast<int32_t>(3 * sizeof(uintptr_t)));
  std::vector<uintptr_t> deep(70);
  for (size_t i = 0; i < deep.size(); ++i) deep[i] = 0x1000 + i;
  data.Add(70, deep.data());
  EXPECT_EQ(data.count(), 7);
  data.Stop();
  EXPECT_FALSE(data.enabled());

  const ProfileFile file = Parse(ReadFile(path));
  EXPECT_EQ(file.header, (std::vector<uintptr_t>{0, 3, 0, 10000, 0}));
  // Six records: b written at eviction, then a, c, d, e and the deep stack flushed at Stop.
  ASSERT_EQ(file.samples.size(), 6u);
  EXPECT_EQ(file.samples[0], (std::vector<uintptr_t>{1, 1, b}));  // evicted first
  std::map<uintptr_t, uintptr_t> counts;
  for (const auto& s : file.samples) {
    if (s[1] == 1) counts[s[2]] = s[0];
    // The 70-frame stack is stored cut to 64 frames.
    if (s[1] != 1) {
      EXPECT_EQ(s[1], 64u);
      EXPECT_EQ(s[0], 1u);
    }
  }
  EXPECT_EQ(counts, (std::map<uintptr_t, uintptr_t>{{a, 2}, {b, 1}, {c, 1}, {d, 1}, {e, 1}}));
  // The map section must hold at least one executable private mapping line.
  EXPECT_NE(file.maps.find(" r-xp "), std::string::npos) << file.maps.substr(0, 200);
  unlink(path.c_str());
}

// With no Add calls the file holds only the header (4000 equals 1000000 / 250), no records, and
// still a map section.
TEST(ProfileDataTest, EmptyProfileAndUnwritableFile) {
  const std::string path = TempName("empty");
  ProfileData data;
  ASSERT_TRUE(data.Start(path.c_str(), 250));
  data.Stop();
  const ProfileFile file = Parse(ReadFile(path));
  EXPECT_EQ(file.header, (std::vector<uintptr_t>{0, 3, 0, 4000, 0}));
  EXPECT_TRUE(file.samples.empty());
  EXPECT_FALSE(file.maps.empty());
  unlink(path.c_str());
  const std::string missing_dir = TempName("nodir") + "/profile";
  // Start still returns true for a path in a missing directory. The failure only shows as no file
  // after Stop. A ProfileData can also be started again after Stop.
  ASSERT_TRUE(data.Start(missing_dir.c_str(), 100));
  data.Stop();
  EXPECT_NE(access(missing_dir.c_str(), F_OK), 0);
  EXPECT_DEATH(
      {
        ProfileData dying;
        dying.Start(path.c_str(), 100);
        uintptr_t pc = 1;
        dying.Add(0, &pc);
      },
      "Check depth > 0 failed: ProfileData::Add depth <= 0");
}

// The first call marks the variable by setting the high bit of its first byte. A second call in
// the same process then sees the mark, just as an inheriting child would, and appends the pid.
TEST(ProfilerTest, EnvironmentNamesTheFileAndChildrenAppendTheirPid) {
  EXPECT_IN_SUBPROCESS({
    std::string name;
    unsetenv("CPUPROFILE");
    EXPECT_FALSE(ProfileFileNameFromEnvironment(&name));
    setenv("CPUPROFILE", "/tmp/prof", 1);
    ASSERT_TRUE(ProfileFileNameFromEnvironment(&name));
    EXPECT_EQ(name, "/tmp/prof");
    EXPECT_NE(static_cast<unsigned char>(getenv("CPUPROFILE")[0]) & 0x80, 0);
    // What an inheriting child sees.
    ASSERT_TRUE(ProfileFileNameFromEnvironment(&name));
    EXPECT_EQ(name, "/tmp/prof_" + std::to_string(getpid()));
  });
}

// Both initialisers are registered in this binary but nothing runs them. Start registers one
// handler callback, Stop removes it, and since no samples are taken the file has no records.
TEST(ProfilerTest, StartStopWithoutSignalsWritesAnEmptyProfile) {
  EXPECT_NE(base::FindModuleInitializer("module", "profiler"), nullptr);
  EXPECT_NE(base::FindModuleInitializer("module", "profile_main"), nullptr);
  const std::string path = TempName("process");
  EXPECT_IN_SUBPROCESS({
    ASSERT_TRUE(ProfilerStartWithOptions(path.c_str(), nullptr));
    EXPECT_FALSE(ProfilerStartWithOptions(path.c_str(), nullptr));
    ProfileHandlerState state;
    ReadProfileHandlerState(&state);
    EXPECT_EQ(state.callback_count, 1);
    ProfilerStop();
    ReadProfileHandlerState(&state);
    EXPECT_EQ(state.callback_count, 0);
    EXPECT_TRUE(Parse(ReadFile(path)).samples.empty());
  });
  // Removed by the parent because the child wrote to the same shared path.
  unlink(path.c_str());
}

}  // namespace
