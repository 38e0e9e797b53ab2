// build_dictionary: writes the dictionary files of one translation
// direction from a phrase table and target-language text or an ARPA file.
//
//   build_dictionary --source=de --target=en --phrases=TABLE.tsv
//       (--target-text=TEXT.txt | --arpa=LM.arpa) --output-dir=DIR
//       [--lm-order=3] [--nmt-model=MODEL_DIR] [--todo=upp:lc]
//
// Exit status 0 when the files were written, 1 for bad input (nothing is
// written), 2 for a bad command line.
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "absl/flags/flag.h"
#include "absl/strings/match.h"
#include "absl/strings/numbers.h"
#include "absl/strings/str_cat.h"
#include "base/base_flags.h"
#include "base/file/file_helpers.h"
#include "i18n/languages/internal/languages.h"
#include "tools/dict_builder/dictionary_builder.h"
#include "tools/dict_builder/source_normalizer.h"
#include "tools/dict_builder/text_language_model.h"

namespace {

namespace db = translating::dict_builder;

constexpr const char* kUsage =
    "usage: build_dictionary --source=LANG --target=LANG --phrases=TABLE.tsv "
    "(--target-text=TEXT.txt | --arpa=LM.arpa) --output-dir=DIR [--lm-order=3] "
    "[--nmt-model=MODEL_DIR] [--todo=upp:lc]\n";

int Usage(const std::string& message) {
  std::cerr << "build_dictionary: " << message << "\n" << kUsage;
  return 2;
}

int Fail(const std::string& message) {
  std::cerr << "build_dictionary: " << message << "\n";
  return 1;
}

void Progress(const std::string& note) { std::cerr << "build_dictionary: " << note << "\n"; }

}  // namespace

int main(int argc, char** argv) {
  // The preprocessing pipeline that normalises the table logs its set-up at
  // INFO; the tool's own output is its progress lines and errors.
  absl::SetFlag(&FLAGS_min_log_level, 1);
  std::map<std::string, std::string> flags;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const size_t eq = arg.find('=');
    if (!absl::StartsWith(arg, "--") || eq == std::string::npos) {
      return Usage("bad argument " + arg);
    }
    flags[arg.substr(2, eq - 2)] = arg.substr(eq + 1);
  }
  static const std::set<std::string> kKnown = {"source",     "target",   "phrases",
                                               "target-text", "arpa",     "output-dir",
                                               "lm-order",   "nmt-model", "todo"};
  for (const auto& [name, value] : flags) {
    if (!kKnown.count(name)) return Usage("unknown flag --" + name);
  }
  for (const char* required : {"source", "target", "phrases", "output-dir"}) {
    if (!flags.count(required)) return Usage(absl::StrCat("--", required, " is required"));
  }
  if (flags["output-dir"].empty()) return Usage("--output-dir must not be empty");
  if (flags.count("target-text") == flags.count("arpa")) {
    return Usage("give exactly one of --target-text and --arpa");
  }
  db::DictionaryInput input;
  input.source = flags["source"];
  input.target = flags["target"];
  i18n::languages::Language src_lang, trg_lang;
  if (!i18n::languages::LanguageFromCode(input.source, &src_lang) ||
      !i18n::languages::LanguageFromCode(input.target, &trg_lang) ||
      input.source == input.target) {
    return Usage("--source and --target must be two different language codes");
  }
  if (flags.count("lm-order") &&
      (!absl::SimpleAtoi(flags["lm-order"], &input.lm_order) || input.lm_order < 1 ||
       input.lm_order > db::kMaxLmOrder)) {
    return Usage(absl::StrCat("--lm-order must be 1 to ", db::kMaxLmOrder));
  }
  if (flags.count("todo")) {
    input.todo = flags["todo"];
    if (input.todo.empty()) return Usage("--todo must not be empty");
  }

  const std::string table_path = flags["phrases"];
  input.table_name = table_path;
  std::string text;
  if (!file::ReadFileToString(table_path, &text)) return Fail("cannot read " + table_path);
  std::string error;
  const std::unique_ptr<db::SourceNormalizer> normalizer =
      db::SourceNormalizer::Create(input.source, input.todo, &error);
  if (normalizer == nullptr) return Usage(error);
  const db::SourceWordsFn source_words = [&normalizer](absl::string_view phrase) {
    return normalizer->Words(phrase);
  };
  if (!db::ReadPhraseTable(text, table_path, source_words, &input.characters, &input.pairs,
                           &error, Progress)) {
    return Fail(error);
  }
  Progress(absl::StrCat(table_path, ": ", input.pairs.size(), " phrase pairs"));

  if (flags.count("target-text")) {
    const std::string path = flags["target-text"];
    if (!file::ReadFileToString(path, &text)) return Fail("cannot read " + path);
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
    if (!file::ReadFileToString(path, &text)) return Fail("cannot read " + path);
    if (!nlp::fixtures::ParseArpa(text, &input.lm, &error)) return Fail(path + ": " + error);
    Progress(absl::StrCat(path, ": ", input.lm.size(), " n-grams"));
  }

  if (flags.count("nmt-model")) {
    db::NeuralModelFiles model;
    if (!db::ReadNeuralModelDir(flags["nmt-model"], src_lang, &model, &error)) {
      return Fail(error);
    }
    input.neural = std::move(model);
    Progress("neural model read from " + flags["nmt-model"]);
  }

  Progress("building the dictionary and its language model");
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
  if (!db::WriteDictionaryFiles(flags["output-dir"], input.source, input.target, files,
                                &error)) {
    return Fail(error);
  }
  Progress("wrote " + flags["output-dir"]);
  return 0;
}
