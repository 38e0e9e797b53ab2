// lm_builder: writes a language-model segment (the n-gram model a
// dictionary carries) from an n-gram list or an ARPA file, and prints what
// it chose and the sizes it reached. `lm_builder --help` lists the options.
#include <iostream>
#include <string>
#include <vector>

#include "base/file/file_helpers.h"
#include "nlp/prodlm/testing/lm_builder.h"
#include "tools/common/command_line.h"
#include "tools/common/file_checks.h"
#include "tools/common/out_of_memory.h"
#include "tools/common/replace_file.h"
#include "tools/lm_builder/lm_options.h"

namespace {

namespace fx = ::nlp::fixtures;

const tools::ToolHelp& Help() {
  // Built on first use and never deleted, so Usage and Fail can read it at any point of the run.
  static const tools::ToolHelp* help = new tools::ToolHelp{
      "lm_builder",
      "Writes a language-model segment (the quantised n-gram model kept in approximate\n"
      "maps that a dictionary carries) from an n-gram list or an ARPA file. The report\n"
      "(orders, keys, bits per key, false-positive rates, bytes) goes to standard output.",
      {
          {"input", "FILE", "required", "n-gram list or ARPA file to read"},
          {"output", "FILE", "required",
           "segment file to write (replaced once the segment is whole; it may not be the "
           "--input file, nor a named pipe or another file that is not a regular file)"},
          {"format", "list|arpa", "list", "format of --input"},
          {"padding", "N", "8",
           "padding factor of the model: 1 or 8, the two a dictionary reads its language "
           "model with"},
          {"quantizer_bits", "N", "8",
           "bits of each quantised cost, 1 to 32 (at most 12 with --table=unary)"},
          {"fingerprint_bits", "N", "12",
           "0 to 63: fingerprint bits on top of the code bits (Bloomier tables; with "
           "--quantizer_bits at most 56, 64 for bloomier1); hash bits that prove membership "
           "(unary tables, at least 1); not for --table=test"},
          {"table", "KIND", "bloomier2", "map tables: bloomier1 to bloomier4, unary or test"},
          {"misassignment_bits", "N", "2", "unary tables only: set bits per code step, 1 to 16"},
          {"tables_per_set", "N", "1", "tables per set, a power of two from 1 to 65536"},
          {"direction", "suffix|prefix", "suffix", "which affixes of an n-gram the map keys on"},
          {"seed", "N", "4660",
           "n-gram hash seed, 0 to 2^64-1 (the tables' seed is derived from it)"},
          {"id_bits", "N", "31", "bits of a word id, 3 to 32"},
          {"mask_digits", "true|false", "true", "map every digit to one symbol before hashing"},
      },
      "Input formats:\n"
      "  list   one \"w1 w2 ... wn<TAB>cost\" per line, cost >= 0 (the negated log10\n"
      "         probability); blank lines and lines starting with # are skipped\n"
      "  arpa   the \\data\\ / \\N-grams: / \\end\\ format of back-off models; a log10\n"
      "         probability above 0 is refused\n"
      "Both are UTF-8 (a byte-order mark at the start is skipped); an n-gram given\n"
      "twice with different values is refused. Errors name FILE:LINE.\n"
      "\n"
      "Exit status: 0 written, 1 the input cannot be read or parsed, the model cannot\n"
      "be built, memory runs out or the output cannot be written (then an earlier\n"
      "--output file stays as it was), 2 bad command line (every option is checked\n"
      "before the input is read).\n"
      "More: the README's section on the layout (nlp/approx_map, nlp/prodlm).\n"};
  return *help;
}

// Used for command-line mistakes, which the help text gives exit status 2; Fail below returns 1
// for everything after the command line.
int Usage(const std::string& message) { return tools::UsageError(Help().program, message); }

int Fail(const std::string& message) {
  std::cerr << Help().program << ": " << message << "\n";
  return 1;
}

// The whole run; tools::SetStep names what it is doing, for the one line
// that reports memory running out.
int Run(int argc, char** argv) {
  tools::OptionValues flags;
  int exit_code = 0;
  // False ends the run here, with the code ParseCommandLine set in exit_code.
  if (!tools::ParseCommandLine(Help(), argc, argv, &flags, &exit_code)) return exit_code;
  fx::LmBuildOptions options;
  std::string error;
  // All model options are checked before anything is read, as the exit-status text in the help
  // promises.
  if (!tools::LmOptionsFromFlags(flags, &options, &error)) return Usage(error);
  // Falls back to list when --format is not given, the default the help lists.
  const std::string format = flags.count("format") ? flags["format"] : "list";
  if (format != "arpa" && format != "list") {
    return Usage("--format must be list or arpa, not '" + format + "'");
  }
  const std::string& input = flags["input"];
  const std::string& output = flags["output"];
  if (tools::SameFile(input, output)) {
    return Usage("--output " + output + " is the --input file; writing it would replace the "
                 "input (choose another output)");
  }
  // Both paths are checked before the input is read, so a bad --output fails before any parsing or
  // building.
  if (!tools::CheckReadableFile(input, "input", &error) ||
      !tools::CheckWritableFile(output, "output", &error)) {
    return Fail(error);
  }
  tools::SetStep("reading " + input);
  std::string text, why;
  if (!file::ReadFileToString(input, &text, &why)) return Fail(input + " (--input) " + why);
  std::vector<fx::NgramEntry> entries;
  // On failure the parser leaves in error a message that names FILE:LINE.
  const bool parsed = format == "arpa" ? fx::ParseArpa(text, input, &entries, &error)
                                       : fx::ParseNgramList(text, input, &entries, &error);
  if (!parsed) return Fail(error);
  // A file that parses but holds no n-gram, such as one with only comments or blank lines in list
  // format, is refused here rather than handed to the builder.
  if (entries.empty()) {
    return Fail(input + ": no n-grams (give a file with at least one n-gram, in the --format " +
                format + " layout)");
  }
  tools::SetStep("building the language model");
  std::string segment;
  fx::LmBuildReport report;
  // On failure the builder logs the reason itself; this message only points to it.
  if (!fx::BuildFromWords(entries, options, &segment, &report)) {
    return Fail("the model of " + input + " cannot be built with these options (the reason is "
                "logged above)");
  }
  tools::SetStep("writing " + output);
  // Only a whole segment reaches this point, and the help promises that a failed replacement
  // leaves an earlier --output file as it was.
  if (!tools::ReplaceFile(output, "output", segment, &error)) return Fail(error);
  // Printed only after the file is written, so the report describes the segment on disk.
  std::cout << "order " << report.max_order << ", " << report.input_ngrams
            << " n-grams read, " << report.closure_ngrams << " added for the closure, "
            << report.id_collisions << " merged by equal ids\n";
  // per_length and max_values are indexed by order minus one.
  for (int k = 1; k <= report.max_order; ++k) {
    const fx::TableStats& stats = report.map.per_length[k - 1];
    // An order with no keys prints 0 bits/key instead of dividing by zero; for example, 1000 keys
    // with 12000 payload bits print 12.
    std::cout << "order " << k << ": " << stats.keys << " keys, max cost "
              << report.max_values[k - 1] << ", "
              << (stats.keys ? static_cast<double>(stats.payload_bits) / stats.keys : 0)
              << " bits/key, false-positive rate " << stats.promised_false_positive_rate
              << "\n";
  }
  std::cout << report.segment_bytes << " bytes written to " << output << "\n";
  return 0;
}

}  // namespace

// Memory running out ends the run with one line naming the step, before
// the output is replaced.
int main(int argc, char** argv) {
  return tools::RunExitingWhenMemoryRunsOut("lm_builder", Run, argc, argv);
}
