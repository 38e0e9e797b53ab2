// build_dictionary: writes the dictionary files of one translation
// direction from a phrase table and target-language text or an ARPA file.
// `build_dictionary --help` lists the options, formats and exit codes.
//
// Every argument is checked before the long work (reading and preprocessing
// the table, estimating the language model, building): the language codes,
// the todo, that every input file can be read and is none of the files the
// build writes, that the output directory exists and can be written, that
// the table has a phrase pair, and that a reordering or neural model is one
// the library can use. The files are then written into a working folder,
// loaded there with the library's own loader and made to translate a phrase
// of the table; only then are they moved into the output directory. Exit 0
// thus means the dictionary loads and translates. Memory that runs out ends
// the build with one line naming the step, the output directory untouched.
#include <filesystem>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/numbers.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/strip.h"
#include "absl/strings/str_split.h"
#include "base/file/file_helpers.h"
#include "i18n/languages/internal/languages.h"
#include "platform/android/log.h"
#include "tools/common/command_line.h"
#include "tools/common/file_checks.h"
#include "tools/common/out_of_memory.h"
#include "tools/dict_builder/built_dictionary_check.h"
#include "tools/dict_builder/compound_model.h"
#include "tools/dict_builder/dictionary_builder.h"
#include "tools/dict_builder/language_pair.h"
#include "tools/dict_builder/neural_model_check.h"
#include "tools/dict_builder/reorder_model_check.h"
#include "tools/dict_builder/staged_output.h"
#include "tools/dict_builder/source_normalizer.h"
#include "tools/dict_builder/termination_signals.h"
#include "tools/dict_builder/text_language_model.h"
#include "util/text_input/text_input.h"

namespace {

namespace db = translating::dict_builder;

// One entry per option; main() reads them by name.
const tools::ToolHelp& Help() {
  static const tools::ToolHelp* help = new tools::ToolHelp{
      "build_dictionary",
      "Writes the three dictionary files of one translation direction\n"
      "(merged_dict_<lo>_<hi>_25_both.bin, merged_dict_<lo>_<hi>_25_from_<source>.bin\n"
      "and merged_dict_<lo>_<hi>_25_update.bin, <lo> and <hi> the two language codes in\n"
      "byte order) from a phrase table and target-language text (or a ready ARPA\n"
      "model), optionally with a neural model, loads them with the library and\n"
      "translates a phrase of the table before it moves them into the output\n"
      "directory. Progress goes to standard error.",
      {
          {"source", "LANG", "required",
           "source language code (de, fr, en, pt-BR, ...): a language tag the library knows, "
           "subtags joined by '-' (not '_'); Chinese (zh) cannot be built, as its dictionaries "
           "need a script conversion segment the builder has no data for"},
          {"target", "LANG", "required", "target language code of another language, as --source"},
          {"phrases", "TABLE.tsv", "required", "the phrase table (format below)"},
          {"target-text", "TEXT.txt", "",
           "target-language sentences, one per line, tokenised as the table's target side; "
           "the builder estimates a smoothed back-off language model from them (give this "
           "or --arpa)"},
          {"arpa", "LM.arpa", "", "a ready back-off language model in ARPA format instead"},
          {"output-dir", "DIR", "required",
           "existing writable directory the three files are moved into once they load "
           "(replacing files of the same names, all three or none; on failure it is left as "
           "it was); one build at a time: a second build into it waits for the first (over "
           "the empty lock file .build_dictionary.lock kept there; anything but a regular "
           "file of that name is refused)"},
          {"lm-order", "N", "3",
           absl::StrCat("order of the language model estimated from --target-text, 1 to ",
                        db::kMaxLmOrder)},
          {"nmt-model", "DIR", "",
           "directory of a neural model (model.img, vocabularies, word-piece model, "
           "options.txt, as in nlp/lexmora/vesk/nmt_decoder/data/en_es_small), checked as the "
           "load checks it; vocabularies must list every piece once and the word-piece model "
           "must not be empty; the dictionary then translates on the neural road"},
          {"todo", "STEPS", "by language",
           "the dictionary's preprocessing steps, which source phrases go through as the "
           "sentences will (upp tokenises, lc lower-cases); by default upp:lc, with the "
           "British-to-American spelling step for an English source and the decompounding "
           "and reordering steps when --compound-words or --reorder-model is given"},
          {"compound-words", "WORDS.txt", "",
           "split unknown compound source words into known parts: a word list (one a line) "
           "that with the table's one-word source phrases makes the dictionary's compound "
           "model"},
          {"reorder-model", "MODEL.img", "",
           "a word reordering model (memory image) that puts source words into target order "
           "before phrase-based decoding; opened with the library's reader, and refused when "
           "it cannot be used"},
          {"verbose", "", "",
           "also shows the preprocessing pipeline's set-up log lines and the library's own "
           "log lines while it checks the todo and the models and loads the written "
           "dictionary (without it a refusal is the builder's one line)"},
      },
      absl::StrCat(
          "Phrase table: one \"source phrase<TAB>target phrase<TAB>probability\" per line,\n"
          "probability in (0, 1]; several lines with one source phrase are candidates;\n"
          "blank lines and lines starting with # are skipped. Source phrases are written\n"
          "as text (they go through --todo); target phrases as the output should read,\n"
          "tokens separated by single spaces. A phrase has at most ",
          db::kMaxPhraseWords, " words, a word at most\n", db::kMaxWordCharacters,
          " characters of the Basic Multilingual Plane. While both languages together\n"
          "use at most 128 characters outside ASCII they are coded in one byte; with more\n"
          "(Japanese, Korean, ...) in two, and tokens must then match table words\n"
          "exactly. A line that breaks a rule, or repeats a pair with another probability,\n"
          "stops the build with TABLE.tsv:LINE: reason.\n"
          "\n"
          "Exit status: 0 the files were written, load and translate; 1 bad input (a\n"
          "file that cannot be read or is no regular file, a bad line, a model the\n"
          "library cannot use, an output directory that cannot be written, a dictionary\n"
          "that does not load, a file that cannot be replaced (an immutable one, found\n"
          "before any is replaced), memory that runs out; the output directory is left\n"
          "as it was); 2 bad command line. Stopped by SIGINT, SIGTERM or SIGHUP (status\n"
          "128 + the signal's number) the build also leaves it as it was and removes its\n"
          "working folder; once all three files are in, such a signal no longer stops it:\n"
          "it finishes and exits 0. After a harder end (SIGKILL, a power loss, memory\n"
          "running out while the files are moved in) the next build into the directory\n"
          "puts back the files the install had replaced and removes the folder.\n"
          "More: README.md, section \"Building a dictionary for another pair\".\n")};
  return *help;
}

int Usage(const std::string& message) { return tools::UsageError(Help().program, message); }

int Fail(const std::string& message) {
  std::cerr << "build_dictionary: " << message << "\n";
  return 1;
}

void Progress(const std::string& note) { std::cerr << "build_dictionary: " << note << "\n"; }

// While the library checks the todo or a model or loads the written
// dictionary: its own log lines stay off standard error (the builder's
// refusal is one line that names the reason), unless --verbose asks for
// them.
platform::ScopedHostLogMinPriority LibraryLinesQuiet(bool verbose) {
  return platform::ScopedHostLogMinPriority(verbose ? platform::HostLogMinPriority() : 7);
}

// True when the table has a line that is neither blank nor a comment (a
// leading byte-order mark is no line of its own).
bool HasPhraseLine(absl::string_view text) {
  for (absl::string_view line : absl::StrSplit(util::SkipByteOrderMark(text), '\n')) {
    line = absl::StripAsciiWhitespace(line);
    if (!line.empty() && line[0] != '#') return true;
  }
  return false;
}

// The whole of an input file; false with "PATH <reason>" (a file that
// changed into something other than a regular file since it was checked is
// refused without waiting).
bool ReadInput(const std::string& path, std::string* text, std::string* error) {
  std::string why;
  if (file::ReadFileToString(path, text, &why)) return true;
  *error = path + " " + why;
  return false;
}

// The whole build; tools::SetStep names what it is doing, for the one line
// that reports memory running out.
int Run(int argc, char** argv) {
  // Before any other thread starts: SIGINT, SIGTERM and SIGHUP then wait
  // for a whole output directory and remove the working folder.
  db::StartTerminationThread();
  tools::OptionValues flags;
  int exit_code = 0;
  if (!tools::ParseCommandLine(Help(), argc, argv, &flags, &exit_code)) return exit_code;
  // The preprocessing pipeline logs its set-up (INFO lines and warnings about
  // its compiled-in specs); the tool's own output is its progress and errors.
  const bool verbose = flags.count("verbose") > 0;
  platform::SetHostLogMinPriority(verbose ? 2 : 6);

  if (flags["output-dir"].empty()) return Usage("--output-dir must not be empty");
  if (flags.count("target-text") == flags.count("arpa")) {
    return Usage("give exactly one of --target-text and --arpa");
  }
  db::LanguagePair codes;
  std::string error;
  if (!db::CheckLanguagePair(flags["source"], flags["target"], &codes, &error)) {
    return Usage(error);
  }
  db::DictionaryInput input;
  input.source = codes.source;
  input.target = codes.target;
  const i18n::languages::Language src_lang = codes.source_lang, trg_lang = codes.target_lang;
  if (flags.count("lm-order") &&
      (!absl::SimpleAtoi(flags["lm-order"], &input.lm_order) || input.lm_order < 1 ||
       input.lm_order > db::kMaxLmOrder)) {
    return Usage(absl::StrCat("--lm-order must be 1 to ", db::kMaxLmOrder));
  }
  if (flags.count("todo") && flags["todo"].empty()) return Usage("--todo must not be empty");

  // Every input before the long work.
  tools::SetStep("checking the inputs");
  const std::vector<std::string> outputs =
      db::DictionaryFilePaths(flags["output-dir"], input.source, input.target);
  for (const char* option :
       {"phrases", "target-text", "arpa", "compound-words", "reorder-model"}) {
    if (!flags.count(option)) continue;
    if (!tools::CheckReadableFile(flags[option], option, &error)) return Fail(error);
    for (const std::string& output : outputs) {
      std::error_code ignored;
      if (std::filesystem::equivalent(flags[option], output, ignored)) {
        return Usage(absl::StrCat("--", option, "=", flags[option],
                                  " is one of the files this build writes; give another "
                                  "--output-dir or copy the input elsewhere"));
      }
    }
  }
  if (!tools::CheckWritableDirectory(flags["output-dir"], "output-dir", &error) ||
      !db::StagedOutput::CheckLockFile(flags["output-dir"], &error)) {
    return Fail(error);
  }
  if (flags.count("nmt-model")) {
    tools::SetStep("reading and checking the neural model " + flags["nmt-model"]);
    db::NeuralModelFiles model;
    if (!db::ReadNeuralModelDir(flags["nmt-model"], src_lang, &model, &error)) {
      return Fail(error + " (--nmt-model)");
    }
    const auto quiet = LibraryLinesQuiet(verbose);
    if (!db::CheckNeuralModel(model, flags["nmt-model"], &error)) {
      return Fail(error + " (--nmt-model)");
    }
    input.neural = std::move(model);
    Progress("neural model read from " + flags["nmt-model"]);
  }
  const std::string table_path = flags["phrases"];
  input.table_name = table_path;
  std::string text;
  tools::SetStep("reading " + table_path);
  if (!ReadInput(table_path, &text, &error)) return Fail(error);
  if (!HasPhraseLine(text)) {
    return Fail(table_path + ": no phrase pair (every line is blank or a # comment)");
  }
  if (flags.count("compound-words")) {
    const std::string path = flags["compound-words"];
    tools::SetStep("reading " + path + " and building the compound model");
    std::string list;
    if (!ReadInput(path, &list, &error)) return Fail(error);
    std::vector<std::string> words;
    if (!db::ReadCompoundWords(list, path, &words, &error)) return Fail(error);
    const size_t listed = words.size();
    const std::vector<std::string> table_words = db::OneWordSourcePhrases(text);
    words.insert(words.end(), table_words.begin(), table_words.end());
    input.compound_model = db::BuildCompoundModel(src_lang, words);
    Progress(absl::StrCat("compound model: ", listed, " listed words and ", table_words.size(),
                          " table lines of one-word source phrases, ",
                          input.compound_model.size(), " bytes"));
  }
  if (flags.count("reorder-model")) {
    const std::string path = flags["reorder-model"];
    tools::SetStep("reading and checking the reordering model " + path);
    if (!ReadInput(path, &input.reorder_model, &error)) return Fail(error);
    const auto quiet = LibraryLinesQuiet(verbose);
    if (!db::CheckReorderModel(input.reorder_model, path, &error)) {
      return Fail(error + " (--reorder-model)");
    }
  }
  input.todo = flags.count("todo") ? flags["todo"]
                                   : db::DefaultTodo(src_lang, trg_lang,
                                                     !input.compound_model.empty(),
                                                     !input.reorder_model.empty());
  // The todo is checked here, before the table is preprocessed.
  tools::SetStep("setting up the preprocessing steps " + input.todo);
  std::unique_ptr<db::SourceNormalizer> normalizer;
  {
    const auto quiet = LibraryLinesQuiet(verbose);
    normalizer = db::SourceNormalizer::Create(input.source, input.todo, input.compound_model,
                                              input.reorder_model.empty()
                                                  ? std::string()
                                                  : db::ReordererStep(src_lang, trg_lang),
                                              &error);
  }
  if (normalizer == nullptr) return Usage(error);

  const db::SourceWordsFn source_words = [&normalizer](absl::string_view phrase) {
    return normalizer->Words(phrase);
  };
  tools::SetStep("reading the phrase pairs of " + table_path);
  if (!db::ReadPhraseTable(text, table_path, source_words, &input.characters, &input.pairs,
                           &error, Progress)) {
    return Fail(error);
  }
  Progress(absl::StrCat(table_path, ": ", input.pairs.size(), " phrase pairs"));

  if (flags.count("target-text")) {
    const std::string path = flags["target-text"];
    tools::SetStep("reading " + path + " and estimating the language model");
    if (!ReadInput(path, &text, &error)) return Fail(error);
    std::set<std::string> target_words;
    for (const db::PhrasePair& pair : input.pairs) {
      target_words.insert(pair.target.begin(), pair.target.end());
    }
    db::TextLmReport report;
    if (!db::EstimateLanguageModel(text, path, input.lm_order, target_words, input.target,
                                   &input.lm, &report, &error, Progress)) {
      return Fail(error);
    }
    std::string counts;
    for (size_t n = 0; n < report.ngrams.size(); ++n) {
      absl::StrAppend(&counts, n ? ", " : "", report.ngrams[n], " ", n + 1, "-grams (D=",
                      report.discounts[n], ")");
    }
    Progress(absl::StrCat(path, ": ", report.sentences, " sentences, ", report.tokens,
                          " tokens; ", counts));
  } else {
    const std::string path = flags["arpa"];
    tools::SetStep("reading the language model " + path);
    if (!ReadInput(path, &text, &error)) return Fail(error);
    if (!nlp::fixtures::ParseArpa(text, path, &input.lm, &error)) return Fail(error);
    Progress(absl::StrCat(path, ": ", input.lm.size(), " n-grams"));
  }

  Progress("building the dictionary and its language model");
  tools::SetStep("building the dictionary and its language model");
  db::DictionaryFiles files;
  db::BuildReport report;
  if (!db::BuildDictionary(input, db::BuildLimits(), &files, &report, &error)) {
    return Fail(error);
  }
  Progress(absl::StrCat(report.source_words, " source words, ", report.target_words,
                        " target words, ", report.phrase_entries, " phrase entries, ",
                        report.ngram_records, " n-gram records, language model order ",
                        report.lm_order,
                        report.two_byte_coding ? ", two bytes a character" : ""));
  // Written and proven in a working folder, then moved over the old files.
  tools::SetStep("writing the dictionary files");
  db::StagedOutput staged(flags["output-dir"]);
  if (!staged.Create(Progress, &error)) return Fail(error);
  tools::SetOutOfMemoryCleanup([folder = staged.path()] {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  });
  if (!db::WriteDictionaryFiles(staged.path(), input.source, input.target, files, &error)) {
    return Fail(error);
  }
  db::BuiltDictionary built;
  built.source = input.source;
  built.target = input.target;
  built.dir = staged.path();
  built.cache_dir = staged.path() + "/cache";
  built.neural = input.neural.has_value();
  built.phrase = absl::StrJoin(input.pairs.front().source, " ");
  std::error_code mkdir_error;
  if (!std::filesystem::create_directory(built.cache_dir, mkdir_error)) {
    return Fail("cannot make a cache folder in " + staged.path() + ": " + mkdir_error.message());
  }
  Progress("loading the dictionary and translating \"" + built.phrase + "\"");
  tools::SetStep("loading the written dictionary and translating a phrase");
  {
    const auto quiet = LibraryLinesQuiet(verbose);
    if (!db::LoadAndTranslate(built, &error)) return Fail(error);
  }
  tools::SetStep("moving the files into " + flags["output-dir"]);
  std::vector<std::string> names;
  for (const std::string& path : outputs) names.push_back(path.substr(path.rfind('/') + 1));
  // From here the working folder may hold the only copies of the old files:
  // memory running out during the install ends the build like a kill, and
  // the next build into the directory puts the old files back.
  tools::SetOutOfMemoryCleanup(nullptr);
  if (!staged.Install(names, &error)) return Fail(error);
  Progress("wrote " + flags["output-dir"]);
  return 0;
}

}  // namespace

// Memory running out anywhere in the build ends it with one line naming the
// step; the working folder is removed and the output directory stays as it
// was.
int main(int argc, char** argv) {
  return tools::RunExitingWhenMemoryRunsOut("build_dictionary", Run, argc, argv);
}
