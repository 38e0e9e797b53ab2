/*
 * Turns a tool's ToolHelp table into its --help text and parses argv against the same table.
 * ParseOptions first scans every argument for -h or --help. It then reads each --name=value,
 * --name value or bare switch, and rejects unknown, repeated, stray or valueless arguments. Last
 * it checks the required options. ParseCommandLine maps the outcome either to the help on stdout
 * with status 0 or to a usage message with kUsageExitCode. The default text "required" both marks
 * an option as required and prints it as "(required)".
 */
#include "tools/common/command_line.h"

#include <cstdio>

#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_split.h"

namespace tools {
namespace {

// Sentinel default text: it makes ParseOptions demand the option and replaces the "(default: ...)"
// suffix in the help.
constexpr char kRequired[] = "required";
// Meanings start at column 26; heads that reach it push the meaning onto the next line.
constexpr size_t kMeaningColumn = 26;
constexpr size_t kWidth = 80;

// Linear search returning the first option with that name, or null.
const OptionHelp* Find(const ToolHelp& help, const std::string& name) {
  for (const OptionHelp& option : help.options) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

}  // namespace

std::string HelpText(const ToolHelp& help) {
  std::string text = absl::StrCat("usage: ", help.program, " [OPTIONS]\n\n", help.summary);
  // Ensures the summary ends its line, so the options header follows a blank line.
  if (!absl::EndsWith(text, "\n")) text += "\n";
  text += "\nOptions (--name=value and --name value are both accepted):\n";
  for (const OptionHelp& option : help.options) {
    std::string head = absl::StrCat("  --", option.name);
    if (!option.value_name.empty()) absl::StrAppend(&head, "=", option.value_name);
    std::string tail = option.meaning;
    if (option.default_text == kRequired) {
      tail = absl::StrCat("(required) ", tail);
    } else if (!option.default_text.empty()) {
      absl::StrAppend(&tail, " (default: ", option.default_text, ")");
    }
    text += head;
    size_t column = head.size();
    // Example: "  --input=FILE" is 14 columns, so 12 spaces pad the meaning to column 26.
    if (column >= kMeaningColumn) {
      text += "\n";
      column = 0;
    }
    // The meaning, wrapped at kWidth columns under its own column.
    bool first = true;
    for (absl::string_view word : absl::StrSplit(tail, ' ', absl::SkipEmpty())) {
      // The first word of a line is never wrapped, so a word longer than 54 characters overruns
      // column 80. Example: at column 75, a 5-letter word needs 75+1+5 = 81 > 80 and starts a new
      // line.
      if (!first && column + 1 + word.size() > kWidth) {
        text += "\n";
        column = 0;
        first = true;
      }
      if (first) {
        // Pads to the meaning column, which is 26 spaces after a line break.
        text.append(kMeaningColumn - column, ' ');
        column = kMeaningColumn;
      } else {
        text += ' ';
        ++column;
      }
      absl::StrAppend(&text, word);
      column += word.size();
      first = false;
    }
    text += "\n";
  }
  // The help flags are not in the table, so their line is fixed here.
  absl::StrAppend(&text, "  -h, --help              prints this text and exits with 0\n");
  if (!help.notes.empty()) {
    absl::StrAppend(&text, "\n", help.notes);
    if (!absl::EndsWith(text, "\n")) text += "\n";
  }
  return text;
}

bool ParseOptions(const ToolHelp& help, int argc, const char* const* argv, OptionValues* values,
                  std::string* error) {
  // Both outputs are reset first; on failure, *values keeps whatever was parsed before the error.
  values->clear();
  error->clear();
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Checked over every argument before any other parsing, so -h wins even next to an unknown
    // option; it returns false with *error empty.
    if (arg == "-h" || arg == "--help") return false;
  }
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Rejects a bare "--" and anything with a single dash such as "-v".
    if (!absl::StartsWith(arg, "--") || arg.size() == 2) {
      *error = absl::StrCat("unexpected argument '", arg, "' (options start with --)");
      return false;
    }
    const size_t eq = arg.find('=');
    // The name stops at the first '=': "--input=a=b" gives the name "input" and the value "a=b".
    const std::string name = arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
    const OptionHelp* option = Find(help, name);
    if (option == nullptr) {
      *error = absl::StrCat("unknown option --", name);
      return false;
    }
    std::string value;
    if (option->value_name.empty()) {
      if (eq != std::string::npos) {
        *error = absl::StrCat("--", name, " takes no value");
        return false;
      }
    } else if (eq != std::string::npos) {
      value = arg.substr(eq + 1);
    } else if (i + 1 < argc && !absl::StartsWith(argv[i + 1], "--")) {
      value = argv[++i];
    } else {
      *error = absl::StrCat("--", name, " needs a value (--", name, "=", option->value_name,
                            " or --", name, " ", option->value_name, ")");
      return false;
    }
    // emplace fails on a repeated name, which is a usage error even if the values match.
    if (!values->emplace(name, value).second) {
      *error = absl::StrCat("--", name, " is given twice");
      return false;
    }
  }
  // Required options are checked after all arguments, so their position on the line does not
  // matter.
  for (const OptionHelp& option : help.options) {
    if (option.default_text == kRequired && values->count(option.name) == 0) {
      *error = absl::StrCat("--", option.name, " is required");
      return false;
    }
  }
  return true;
}

int UsageError(const std::string& program, const std::string& message) {
  fprintf(stderr, "%s: %s\n(%s --help lists the options)\n", program.c_str(), message.c_str(),
          program.c_str());
  return kUsageExitCode;
}

bool ParseCommandLine(const ToolHelp& help, int argc, const char* const* argv,
                      OptionValues* values, int* exit_code) {
  std::string error;
  if (ParseOptions(help, argc, argv, values, &error)) return true;
  // An empty error is how ParseOptions signals that help was asked for.
  if (error.empty()) {
    fputs(HelpText(help).c_str(), stdout);
    *exit_code = 0;
  } else {
    *exit_code = UsageError(help.program, error);
  }
  return false;
}

}  // namespace tools
