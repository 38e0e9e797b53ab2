// The command-line translator of this build against the one of another
// build (an earlier commit's, say) on the same dictionary and inputs, in one
// run. Each round runs both translators over every input file and over an
// empty input, alternating which build goes first, and takes the CPU time
// (user + system, all threads) of each child process from wait4. A
// translator's cost on a file is its time over the file minus its time over
// the empty input of the same round: the start-up of the Java VM and the
// dictionary load are left out. Both translators must exit 0 and print the
// same lines.
//
// One benchmark per input file; its counters: cpu_s and baseline_cpu_s,
// the net seconds of one round, and ratio, this build's net time over the
// baseline's summed over all rounds (1.0: as fast; above: slower).
//
// scripts/bench_cli_against_build.sh builds what is needed and runs this
// program; by hand, set
//   LV_BENCH_JAVA            the java program
//   LV_BENCH_BUILD           this build's directory (build/release)
//   LV_BENCH_BASELINE_BUILD  the other build's directory
//   LV_BENCH_DICT_DIR, LV_BENCH_SOURCE, LV_BENCH_TARGET
//                            the dictionary directory and language codes
//   LV_BENCH_INPUTS          input files, one text per line, separated by ':'
//   LV_BENCH_ROUNDS          rounds per input file (default 5)
// Its scratch files (outputs, the translators' caches) go to a directory
// under TMPDIR (default /tmp) that it leaves behind.
// In a build directory the jar is java/lingvane-translate.jar and the JNI
// library is in translate/native.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "absl/strings/str_split.h"
#include "benchmark/benchmark.h"

namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

struct Build {
  std::string dir;
  std::string cache_dir;  // the translator's cache, kept over the rounds
};

struct Run {
  bool ok = false;
  double cpu_seconds = 0;
  std::string output;
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs the command-line translator of `build` with `input` on standard
// input.
Run Translate(const Build& build, const std::string& input, const std::string& output) {
  const std::string java = Env("LV_BENCH_JAVA").empty() ? "java" : Env("LV_BENCH_JAVA");
  std::vector<std::string> args = {
      java,
      "-Djava.library.path=" + build.dir + "/translate/native",
      "-jar",
      build.dir + "/java/lingvane-translate.jar",
      "--source", Env("LV_BENCH_SOURCE"),
      "--target", Env("LV_BENCH_TARGET"),
      "--dict-dir", Env("LV_BENCH_DICT_DIR"),
      "--cache-dir", build.cache_dir,
  };
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  Run run;
  const pid_t child = fork();
  if (child == 0) {
    const int in = open(input.c_str(), O_RDONLY);
    const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int null = open("/dev/null", O_WRONLY);
    if (in < 0 || out < 0 || null < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 ||
        dup2(null, 2) < 0) {
      _exit(127);
    }
    execvp(argv[0], argv.data());
    _exit(127);
  }
  if (child < 0) return run;
  int status = 0;
  struct rusage usage = {};
  if (wait4(child, &status, 0, &usage) != child) return run;
  run.cpu_seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                    static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  run.output = ReadFile(output);
  return run;
}

struct Setting {
  bool ok = false;
  std::string work;  // scratch directory
  Build builds[2];   // this build, the baseline
};

const Setting& TheSetting() {
  static const Setting* const setting = [] {
    auto* s = new Setting;
    const std::string tmp = Env("TMPDIR").empty() ? "/tmp" : Env("TMPDIR");
    std::string work = tmp + "/cli_against_build_bench.XXXXXX";
    if (mkdtemp(work.data()) == nullptr) return s;
    s->work = work;
    s->builds[0] = {Env("LV_BENCH_BUILD"), s->work + "/cache"};
    s->builds[1] = {Env("LV_BENCH_BASELINE_BUILD"), s->work + "/baseline_cache"};
    const std::string empty = s->work + "/empty.txt";
    std::ofstream(empty).close();
    s->ok = mkdir(s->builds[0].cache_dir.c_str(), 0755) == 0 &&
            mkdir(s->builds[1].cache_dir.c_str(), 0755) == 0;
    // A first load of each build writes its cache; not measured.
    for (const Build& build : s->builds) {
      s->ok = s->ok && !build.dir.empty() && Translate(build, empty, s->work + "/out").ok;
    }
    return s;
  }();
  return *setting;
}

void BM_Translate(benchmark::State& state, const std::string& input) {
  const Setting& setting = TheSetting();
  if (!setting.ok) {
    return state.SkipWithError(
        "a translator did not start; check LV_BENCH_BUILD, LV_BENCH_BASELINE_BUILD, "
        "LV_BENCH_DICT_DIR and the language codes");
  }
  const std::string empty = setting.work + "/empty.txt";
  const std::string out = setting.work + "/out";
  double net[2] = {0, 0};
  int round = 0;
  for (auto _ : state) {
    // Alternate which build goes first.
    const int first = round++ % 2;
    double seconds[2] = {0, 0};
    std::string outputs[2];
    for (int k = 0; k < 2; ++k) {
      const int b = (first + k) % 2;
      const Run full = Translate(setting.builds[b], input, out);
      const Run start = Translate(setting.builds[b], empty, out);
      if (!full.ok || !start.ok) return state.SkipWithError("a translator failed");
      seconds[b] = full.cpu_seconds - start.cpu_seconds;
      outputs[b] = full.output;
    }
    if (outputs[0] != outputs[1]) return state.SkipWithError("the translations differ");
    net[0] += seconds[0];
    net[1] += seconds[1];
    state.SetIterationTime(seconds[0]);
  }
  const double rounds = static_cast<double>(state.iterations());
  state.counters["cpu_s"] = net[0] / rounds;
  state.counters["baseline_cpu_s"] = net[1] / rounds;
  state.counters["ratio"] = net[1] > 0 ? net[0] / net[1] : 0;
}

const bool registered = [] {
  const int rounds = std::atoi(Env("LV_BENCH_ROUNDS").c_str());
  for (const absl::string_view input :
       absl::StrSplit(Env("LV_BENCH_INPUTS"), ':', absl::SkipEmpty())) {
    const std::string path(input);
    const std::string name = path.substr(path.find_last_of('/') + 1);
    benchmark::RegisterBenchmark(("BM_Translate/" + name).c_str(), BM_Translate, path)
        ->UseManualTime()
        ->Iterations(rounds > 0 ? rounds : 5)
        ->Unit(benchmark::kSecond);
  }
  return true;
}();

}  // namespace
