// lm_builder: writes a language-model segment from an n-gram list or an
// ARPA file.
//
//   lm_builder --input=FILE --output=FILE [--format=list|arpa]
//              [--padding=8] [--quantizer_bits=8] [--fingerprint_bits=12]
//              [--table=bloomier1|bloomier2|bloomier3|bloomier4|unary|test]
//              [--misassignment_bits=2] [--tables_per_set=1]
//              [--direction=suffix|prefix] [--seed=N] [--id_bits=31]
//              [--mask_digits=true|false]
//
// The list format has one "w1 w2 ... wn<TAB>cost" per line, cost >= 0. The
// tool prints what it chose and the sizes it reached.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

#include "absl/strings/match.h"
#include "absl/strings/numbers.h"
#include "nlp/prodlm/testing/lm_builder.h"

namespace {

int Usage(const std::string& message) {
  std::cerr << "lm_builder: " << message << "\n"
            << "usage: lm_builder --input=FILE --output=FILE [--format=list|arpa] "
               "[--padding=N] [--quantizer_bits=N] [--fingerprint_bits=N] "
               "[--table=bloomier1..4|unary|test] [--misassignment_bits=N] "
               "[--tables_per_set=N] [--direction=suffix|prefix] [--seed=N] "
               "[--id_bits=N] [--mask_digits=true|false]\n";
  return 2;
}

bool IntFlag(const std::map<std::string, std::string>& flags, const std::string& name,
             int* value) {
  auto it = flags.find(name);
  return it == flags.end() || absl::SimpleAtoi(it->second, value);
}

}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, std::string> flags;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    const size_t eq = arg.find('=');
    if (!absl::StartsWith(arg, "--") || eq == std::string::npos) {
      return Usage("bad argument " + arg);
    }
    flags[arg.substr(2, eq - 2)] = arg.substr(eq + 1);
  }
  static const char* kKnown[] = {"input", "output", "format", "padding", "quantizer_bits",
                                 "fingerprint_bits", "table", "misassignment_bits",
                                 "tables_per_set", "direction", "seed", "id_bits",
                                 "mask_digits"};
  for (const auto& flag : flags) {
    bool known = false;
    for (const char* name : kKnown) known |= flag.first == name;
    if (!known) return Usage("unknown flag --" + flag.first);
  }
  if (!flags.count("input") || !flags.count("output")) {
    return Usage("--input and --output are required");
  }
  nlp::fixtures::LmBuildOptions options;
  if (!IntFlag(flags, "padding", &options.padding_factor) ||
      !IntFlag(flags, "quantizer_bits", &options.quantizer_bits) ||
      !IntFlag(flags, "fingerprint_bits", &options.map.tables.fingerprint_bits) ||
      !IntFlag(flags, "misassignment_bits", &options.map.tables.misassignment_bits) ||
      !IntFlag(flags, "tables_per_set", &options.map.tables.tables_per_set) ||
      !IntFlag(flags, "id_bits", &options.id_bits)) {
    return Usage("numeric flag expected");
  }
  if (options.padding_factor < 1) return Usage("--padding must be positive");
  if (flags.count("seed") && !absl::SimpleAtoi(flags["seed"], &options.map.seed)) {
    return Usage("bad --seed");
  }
  options.map.tables.seed = options.map.seed ^ 0x5eed;
  if (flags.count("mask_digits")) options.mask_digits = flags["mask_digits"] != "false";
  if (flags.count("direction")) {
    if (flags["direction"] == "suffix") {
      options.map.direction = 1;
    } else if (flags["direction"] == "prefix") {
      options.map.direction = 0;
    } else {
      return Usage("--direction is suffix or prefix");
    }
  }
  static const std::map<std::string, nlp::fixtures::TableKind> kKinds = {
      {"bloomier1", nlp::fixtures::TableKind::kBloomier1},
      {"bloomier2", nlp::fixtures::TableKind::kBloomier2},
      {"bloomier3", nlp::fixtures::TableKind::kBloomier3},
      {"bloomier4", nlp::fixtures::TableKind::kBloomier4},
      {"unary", nlp::fixtures::TableKind::kUnary},
      {"test", nlp::fixtures::TableKind::kTest}};
  if (flags.count("table")) {
    auto it = kKinds.find(flags["table"]);
    if (it == kKinds.end()) return Usage("unknown --table " + flags["table"]);
    options.map.tables.kind = it->second;
  }
  std::ifstream in(flags["input"], std::ios::binary);
  if (!in) return Usage("cannot read " + flags["input"]);
  std::stringstream text;
  text << in.rdbuf();
  std::vector<nlp::fixtures::NgramEntry> entries;
  std::string error;
  const std::string format = flags.count("format") ? flags["format"] : "list";
  bool parsed = false;
  if (format == "arpa") {
    parsed = nlp::fixtures::ParseArpa(text.str(), &entries, &error);
  } else if (format == "list") {
    parsed = nlp::fixtures::ParseNgramList(text.str(), &entries, &error);
  } else {
    return Usage("--format is list or arpa");
  }
  if (!parsed) {
    std::cerr << "lm_builder: " << flags["input"] << ": " << error << "\n";
    return 1;
  }
  std::string segment;
  nlp::fixtures::LmBuildReport report;
  if (!nlp::fixtures::BuildFromWords(entries, options, &segment, &report)) {
    std::cerr << "lm_builder: building the model failed\n";
    return 1;
  }
  std::ofstream out(flags["output"], std::ios::binary);
  out.write(segment.data(), segment.size());
  if (!out.flush()) {
    std::cerr << "lm_builder: cannot write " << flags["output"] << "\n";
    return 1;
  }
  std::cout << "order " << report.max_order << ", " << report.input_ngrams
            << " n-grams read, " << report.closure_ngrams << " added for the closure, "
            << report.id_collisions << " merged by equal ids\n";
  for (int k = 1; k <= report.max_order; ++k) {
    const nlp::fixtures::TableStats& stats = report.map.per_length[k - 1];
    std::cout << "order " << k << ": " << stats.keys << " keys, max cost "
              << report.max_values[k - 1] << ", "
              << (stats.keys ? static_cast<double>(stats.payload_bits) / stats.keys : 0)
              << " bits/key, false-positive rate " << stats.promised_false_positive_rate
              << "\n";
  }
  std::cout << report.segment_bytes << " bytes written to " << flags["output"] << "\n";
  return 0;
}
