// lm_builder: writes a language-model segment (the n-gram model a
// dictionary carries) from an n-gram list or an ARPA file, and prints what
// it chose and the sizes it reached. `lm_builder --help` lists the options.
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "absl/strings/numbers.h"
#include "nlp/prodlm/testing/lm_builder.h"
#include "tools/common/command_line.h"
#include "tools/common/file_checks.h"

namespace {

namespace fx = ::nlp::fixtures;

const tools::ToolHelp& Help() {
  static const tools::ToolHelp* help = new tools::ToolHelp{
      "lm_builder",
      "Writes a language-model segment (the quantised n-gram model kept in approximate\n"
      "maps that a dictionary carries) from an n-gram list or an ARPA file. The report\n"
      "(orders, keys, bits per key, false-positive rates, bytes) goes to standard output.",
      {
          {"input", "FILE", "required", "n-gram list or ARPA file to read"},
          {"output", "FILE", "required", "segment file to write (replaced)"},
          {"format", "list|arpa", "list", "format of --input"},
          {"padding", "N", "8", "padding factor of the model, at least 1"},
          {"quantizer_bits", "N", "8", "bits of each quantised cost"},
          {"fingerprint_bits", "N", "12",
           "fingerprint bits on top of the code bits (Bloomier tables); hash bits that prove "
           "membership (unary tables)"},
          {"table", "KIND", "bloomier2", "map tables: bloomier1 to bloomier4, unary or test"},
          {"misassignment_bits", "N", "2", "unary tables: set bits per code step"},
          {"tables_per_set", "N", "1", "tables per set, a power of two"},
          {"direction", "suffix|prefix", "suffix", "which affixes of an n-gram the map keys on"},
          {"seed", "N", "4660", "n-gram hash seed (the tables' seed is derived from it)"},
          {"id_bits", "N", "31", "bits of a word id"},
          {"mask_digits", "true|false", "true", "map every digit to one symbol before hashing"},
      },
      "Input formats:\n"
      "  list   one \"w1 w2 ... wn<TAB>cost\" per line, cost >= 0 (the negated log10\n"
      "         probability); blank lines and lines starting with # are skipped\n"
      "  arpa   the \\data\\ / \\N-grams: / \\end\\ format of back-off models\n"
      "\n"
      "Exit status: 0 written, 1 the input cannot be read or parsed or the output\n"
      "cannot be written, 2 bad command line.\n"
      "More: the README's section on the layout (nlp/approx_map, nlp/prodlm).\n"};
  return *help;
}

int Usage(const std::string& message) { return tools::UsageError(Help().program, message); }

bool IntFlag(const tools::OptionValues& flags, const std::string& name, int* value) {
  auto it = flags.find(name);
  return it == flags.end() || absl::SimpleAtoi(it->second, value);
}

}  // namespace

int main(int argc, char** argv) {
  tools::OptionValues flags;
  int exit_code = 0;
  if (!tools::ParseCommandLine(Help(), argc, argv, &flags, &exit_code)) return exit_code;
  fx::LmBuildOptions options;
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
  static const std::map<std::string, fx::TableKind> kKinds = {
      {"bloomier1", fx::TableKind::kBloomier1}, {"bloomier2", fx::TableKind::kBloomier2},
      {"bloomier3", fx::TableKind::kBloomier3}, {"bloomier4", fx::TableKind::kBloomier4},
      {"unary", fx::TableKind::kUnary},         {"test", fx::TableKind::kTest}};
  if (flags.count("table")) {
    auto it = kKinds.find(flags["table"]);
    if (it == kKinds.end()) return Usage("unknown --table " + flags["table"]);
    options.map.tables.kind = it->second;
  }
  const std::string format = flags.count("format") ? flags["format"] : "list";
  if (format != "arpa" && format != "list") return Usage("--format is list or arpa");
  std::string error;
  std::ifstream in;
  if (tools::CheckReadableFile(flags["input"], "input", &error)) {
    in.open(flags["input"], std::ios::binary);
    if (!in) error = "cannot read " + flags["input"] + " (--input)";
  }
  if (!error.empty()) {
    std::cerr << "lm_builder: " << error << "\n";
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::vector<fx::NgramEntry> entries;
  const bool parsed = format == "arpa" ? fx::ParseArpa(text.str(), &entries, &error)
                                       : fx::ParseNgramList(text.str(), &entries, &error);
  if (!parsed) {
    std::cerr << "lm_builder: " << flags["input"] << ": " << error << "\n";
    return 1;
  }
  if (entries.empty()) {
    std::cerr << "lm_builder: " << flags["input"]
              << ": no n-grams (give a file with at least one n-gram, in the --format "
              << format << " layout)\n";
    return 1;
  }
  std::string segment;
  fx::LmBuildReport report;
  if (!fx::BuildFromWords(entries, options, &segment, &report)) {
    std::cerr << "lm_builder: building the model failed\n";
    return 1;
  }
  std::ofstream out(flags["output"], std::ios::binary);
  out.write(segment.data(), segment.size());
  if (!out.flush()) {
    std::cerr << "lm_builder: cannot write " << flags["output"] << " (--output)\n";
    return 1;
  }
  std::cout << "order " << report.max_order << ", " << report.input_ngrams
            << " n-grams read, " << report.closure_ngrams << " added for the closure, "
            << report.id_collisions << " merged by equal ids\n";
  for (int k = 1; k <= report.max_order; ++k) {
    const fx::TableStats& stats = report.map.per_length[k - 1];
    std::cout << "order " << k << ": " << stats.keys << " keys, max cost "
              << report.max_values[k - 1] << ", "
              << (stats.keys ? static_cast<double>(stats.payload_bits) / stats.keys : 0)
              << " bits/key, false-positive rate " << stats.promised_false_positive_rate
              << "\n";
  }
  std::cout << report.segment_bytes << " bytes written to " << flags["output"] << "\n";
  return 0;
}
