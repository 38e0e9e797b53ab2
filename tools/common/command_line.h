// The command line of the project's tools: one table of options per tool,
// from which both the parser and the --help text come.
//
// Each option is written --name=value or --name value (a switch, an option
// without a value name, is written --name alone). -h and --help print the
// help text (the tool's summary, every option with its value, default and
// meaning, then the tool's notes) to standard output. An unknown option, a
// missing value, an option given twice or a stray argument is a usage
// error.
//
//   const tools::ToolHelp kHelp = {"lm_builder", "writes ...", {{...}}, "notes"};
//   tools::OptionValues flags;
//   int exit_code;
//   if (!tools::ParseCommandLine(kHelp, argc, argv, &flags, &exit_code)) return exit_code;
#ifndef TOOLS_COMMON_COMMAND_LINE_H_
#define TOOLS_COMMON_COMMAND_LINE_H_

#include <map>
#include <string>
#include <vector>

namespace tools {

struct OptionHelp {
  std::string name;          // without the dashes: "output-dir"
  std::string value_name;    // "DIR"; empty for a switch
  std::string default_text;  // shown as "(default: ...)"; "required" marks a required option
  std::string meaning;
};

struct ToolHelp {
  std::string program;  // "build_dictionary"
  std::string summary;  // what the tool does, a few lines
  std::vector<OptionHelp> options;
  std::string notes;  // formats, exit codes, where to read more
};

// Option name to value ("" for a switch given).
using OptionValues = std::map<std::string, std::string>;

// Exit status of a bad command line.
constexpr int kUsageExitCode = 2;

// The full --help text.
std::string HelpText(const ToolHelp& help);

// Parses argv[1..argc-1] against help.options into *values and checks that
// every option marked "required" is there. Returns false with *error set on
// a usage error, or with *error empty when -h or --help was given.
bool ParseOptions(const ToolHelp& help, int argc, const char* const* argv, OptionValues* values,
                  std::string* error);

// Prints "<program>: <message>" and a pointer to --help on standard error;
// returns kUsageExitCode.
int UsageError(const std::string& program, const std::string& message);

// ParseOptions for a tool's main: returns true when the tool should run;
// otherwise it has printed the help (stdout, *exit_code 0) or
// "<program>: <error>" and a pointer to --help (stderr, *exit_code 2).
bool ParseCommandLine(const ToolHelp& help, int argc, const char* const* argv,
                      OptionValues* values, int* exit_code);

}  // namespace tools

#endif  // TOOLS_COMMON_COMMAND_LINE_H_
