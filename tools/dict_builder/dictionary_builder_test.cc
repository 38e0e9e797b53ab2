// The builder end to end: bad table lines through the command line, and
// built dictionaries read back through the dictionary's own readers and
// loaded by the translator with the library's engines.
#include "tools/dict_builder/dictionary_builder.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/languages/internal/languages.h"
#include "nlp/tovi/components/reordering/sort/mobile/testing/reordering-model-writer.h"
#include "translate/native/translate_api.h"
#include "translating/native_app/dictionary/container_validation.h"
#include "translating/native_app/dictionary/dict_segments.h"
#include "translating/native_app/dictionary/mergeddictstate.h"
#include "translating/native_app/dictionary/nearby_lookup.h"
#include "translating/native_app/dictionary/phrase_table.h"
#include "translating/native_app/dictionary/quantized_score.h"
#include "tools/dict_builder/built_dictionary_check.h"
#include "tools/dict_builder/compound_model.h"
#include "tools/dict_builder/neural_model_check.h"
#include "tools/dict_builder/neural_model_files.h"
#include "tools/dict_builder/source_normalizer.h"
#include "tools/dict_builder/staged_output.h"
#include "tools/dict_builder/text_language_model.h"

namespace translating::dict_builder {
namespace {

namespace md = native_app::mergeddict;
using ::testing::HasSubstr;

// Tables and target texts checked in beside the builder; the root comes from the LV_SOURCE_ROOT
// macro, so the tests find them wherever the build runs.
const std::string kTestData = std::string(LV_SOURCE_ROOT) + "/tools/dict_builder/testdata";

// Reads the whole file as bytes; a file that cannot be opened yields an empty string rather than
// an error, so callers compare contents instead of checking for failure.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Binary mode writes byte-order marks, stray bytes and CRLF endings exactly as given, and an
// existing file is replaced.
void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Directory names without "." and ".."; a directory that cannot be opened gives an empty list.
// readdir order is unspecified, so callers compare with IsEmpty, UnorderedElementsAre, a single
// element or a count.
std::vector<std::string> DirEntries(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(d);
  }
  return names;
}

// One fresh directory under /tmp per test, removed with everything in it (outputs, lock file,
// pipes, caches) when the object goes out of scope.
class TempDir {
 public:
  TempDir() {
    // mkdtemp fills in the XXXXXX in place, so the template must be a writable array, not a string
    // literal.
    char tmpl[] = "/tmp/dict_builder_test.XXXXXX";
    path_ = mkdtemp(tmpl);
  }
  ~TempDir() { std::system(("rm -rf '" + path_ + "'").c_str()); }
  const std::string& path() const { return path_; }
  // mkdir's result is ignored, so asking twice for the same name returns the existing directory;
  // LoadGerman relies on this when it calls Sub("cache") again for a second translator.
  std::string Sub(const std::string& name) const {
    const std::string p = path_ + "/" + name;
    mkdir(p.c_str(), 0700);
    return p;
  }

 private:
  std::string path_;
};

// Builds <source> -> en from the checked-in <source>_en table and text
// with the library, as the command line does; a non-empty word list adds a
// compound model of its words and the table's one-word source phrases.
// BuildFromTestData with `table` in place of the checked-in table.
bool BuildFromTable(const std::string& source, const std::string& table, DictionaryFiles* files,
                    BuildReport* report, std::string* error,
                    const std::vector<std::string>& compound_words = {}) {
  DictionaryInput input;
  input.source = source;
  input.target = "en";
  input.table_name = source + "_en_table.tsv";
  i18n::languages::Language lang;
  // An unknown code is refused before any input is read, with the message in *error like every
  // other failure here.
  if (!i18n::languages::LanguageFromCode(source, &lang)) {
    *error = "unknown language " + source;
    return false;
  }
  // The compound model's vocabulary is the table's one-word source phrases plus the extra words,
  // so a compound can split into parts from either source.
  if (!compound_words.empty()) {
    std::vector<std::string> words = OneWordSourcePhrases(table);
    words.insert(words.end(), compound_words.begin(), compound_words.end());
    input.compound_model = BuildCompoundModel(lang, words);
  }
  input.todo = DefaultTodo(lang, i18n::languages::ENGLISH, !input.compound_model.empty(), false);
  // The table's phrases go through the same preprocessing a sentence gets at translation time, so
  // that table entries and input tokens agree (the E-Mail case below relies on this).
  const std::unique_ptr<SourceNormalizer> normalizer =
      SourceNormalizer::Create(source, input.todo, input.compound_model, "", error);
  if (normalizer == nullptr) return false;
  if (!ReadPhraseTable(table, input.table_name,
                       [&](absl::string_view p) { return normalizer->Words(p); },
                       &input.characters, &input.pairs, error)) {
    return false;
  }
  // The target words of all pairs form the vocabulary handed to the order-3 language-model
  // estimate from the "<source>_en_text.txt" text.
  std::set<std::string> words;
  for (const PhrasePair& p : input.pairs) words.insert(p.target.begin(), p.target.end());
  TextLmReport lm_report;
  const std::string text = source + "_en_text.txt";
  if (!EstimateLanguageModel(ReadFile(kTestData + "/" + text), text, 3, words, "en", &input.lm,
                             &lm_report, error)) {
    return false;
  }
  // Default limits: source ids below 2^24, target-side ids below 2^23.
  return BuildDictionary(input, BuildLimits(), files, report, error);
}

// A missing table file reads as empty text, which the builder refuses with "no phrase pair".
bool BuildFromTestData(const std::string& source, DictionaryFiles* files, BuildReport* report,
                       std::string* error, const std::vector<std::string>& compound_words = {}) {
  return BuildFromTable(source, ReadFile(kTestData + "/" + source + "_en_table.tsv"), files,
                        report, error, compound_words);
}

// The && skips writing when the build fails, so a failed build leaves `dir` untouched.
bool BuildGerman(const std::string& dir, std::string* error,
                 const std::vector<std::string>& compound_words = {}) {
  DictionaryFiles files;
  BuildReport report;
  return BuildFromTestData("de", &files, &report, error, compound_words) &&
         WriteDictionaryFiles(dir, "de", "en", files, error);
}

// A refusal is the builder's own line (after its progress lines, and a
// usage error's pointer to --help): the library's log lines stay off
// standard error.
void ExpectOnlyTheBuildersLines(const std::string& err) {
  // Empty lines are skipped; any other line must carry the builder's prefix or be the exact
  // pointer to --help, so a library log line shows up as a failed expectation naming that line.
  for (absl::string_view line : absl::StrSplit(err, '\n', absl::SkipEmpty())) {
    EXPECT_TRUE(absl::StartsWith(line, "build_dictionary: ") ||
                line == "(build_dictionary --help lists the options)")
        << line;
  }
}

// Each case puts its bad line fourth in the table, so every message must carry "<table>:4:", and
// the output directory must stay empty because a refused table writes nothing.
TEST(BuildDictionaryCliTest, BadLinesNameFileAndLineAndWriteNothing) {
  // "w" plus fifteen " w" makes sixteen words, one above the limit of fifteen.
  std::string sixteen = "w";
  for (int i = 1; i < 16; ++i) sixteen += " w";
  // The e-mail case has fifteen words as written, but preprocessing cuts "e-mail" into three
  // tokens, giving seventeen; the groß case repeats the pair from the second line with 0.5 instead
  // of 0.7.
  const struct {
    std::string line;
    std::string message;
  } kCases[] = {
      {"haus house", "expected 3 tab-separated fields, found 1"},
      {"haus\thouse\t0.5\textra", "expected 3 tab-separated fields, found 4"},
      {"\thouse\t0.5", "empty source phrase"},
      {"haus\t\t0.5", "empty target phrase"},
      {"das  haus\tthe house\t0.5", "empty word in the source phrase"},
      {"das haus\tthe house \t0.5", "empty word in the target phrase"},
      {"haus\thouse\tmuch", "score \"much\" is not a probability in (0, 1]"},
      {"haus\thouse\t0", "score \"0\" is not a probability in (0, 1]"},
      {"haus\thouse\t1.5", "score \"1.5\" is not a probability in (0, 1]"},
      {"haus\thouse\tnan", "score \"nan\" is not a probability in (0, 1]"},
      {"haus\thouse\t", "score \"\" is not a probability in (0, 1]"},
      {sixteen + "\thouse\t0.5", "source phrase has 16 words, at most 15 are allowed"},
      {"haus\t" + sixteen + "\t0.5", "target phrase has 16 words, at most 15 are allowed"},
      {"a b c d e f g h i j k l m n e-mail\tx\t0.5",
       "source phrase has 17 words after preprocessing, at most 15 are allowed"},
      {std::string(1001, 'a') + "\thouse\t0.5",
       "a source word has 1001 characters, at most 1000 are allowed"},
      {"haus\tthe " + std::string(1001, 'a') + "\t0.5",
       "a target word has 1001 characters, at most 1000 are allowed"},
      {"ha\x01us\thouse\t0.5", "control character U+0001 cannot be coded"},
      {"haus\thouse \xF0\x9F\x8F\xA0\t0.5", "character U+1F3E0 cannot be coded (outside the Basic Multilingual Plane)"},
      {"ha\xFFus\thouse\t0.5", "not valid UTF-8"},
      {"groß\tbig\t0.5",
       "phrase pair \"groß\" -> \"big\" again with another probability than at line 2"},
  };
  TempDir tmp;
  const std::string table = tmp.path() + "/table.tsv";
  const std::string out = tmp.Sub("out");
  const std::string err = tmp.path() + "/stderr";
  // The same table path is rewritten for every case; a refused table line exits with 1, while the
  // argument errors tested below exit with 2.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.message);
    // A comment first, a valid pair second and a blank line third, so the case's line is fourth;
    // the valid pair also gives the duplicate case something to clash with.
    WriteText(table, "# comment\ngroß\tbig\t0.7\n\n" + c.line + "\n");
    const std::string command =
        absl::StrCat(BUILD_DICTIONARY_PATH, " --source=de --target=en --phrases=", table,
                     " --target-text=", kTestData, "/de_en_text.txt --output-dir=", out,
                     " 2> ", err);
    // std::system returns a wait status: WIFEXITED makes sure the builder ended normally before
    // WEXITSTATUS reads its exit code.
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_THAT(ReadFile(err), HasSubstr(table + ":4: " + c.message));
    EXPECT_THAT(DirEntries(out), ::testing::IsEmpty());
  }
}

// --lm-order=2 stays within the accepted range; the directory then holds the three files named
// merged_dict_<source>_<target>_25_{both,from_<source>,update}.bin plus the builder's lock file.
TEST(BuildDictionaryCliTest, WritesTheThreeFilesOfTheDirection) {
  TempDir tmp;
  const std::string out = tmp.Sub("out");
  const std::string command = absl::StrCat(
      BUILD_DICTIONARY_PATH, " --source=de --target=en --phrases=", kTestData,
      "/de_en_table.tsv --target-text=", kTestData, "/de_en_text.txt --output-dir=", out,
      " --lm-order=2 2> ", tmp.path(), "/stderr");
  ASSERT_EQ(std::system(command.c_str()), 0) << ReadFile(tmp.path() + "/stderr");
  EXPECT_THAT(DirEntries(out), ::testing::UnorderedElementsAre(
                                   ".build_dictionary.lock", "merged_dict_de_en_25_both.bin",
                                   "merged_dict_de_en_25_from_de.bin",
                                   "merged_dict_de_en_25_update.bin"));
}

// A todo that names the reordering step needs a reordering model, and the
// step of the dictionary's own language pair.
TEST(BuildDictionaryCliTest, ReorderingStepNeedsTheModel) {
  TempDir tmp;
  const std::string out = tmp.Sub("out"), err = tmp.path() + "/stderr";
  WriteText(tmp.path() + "/model.img",
            nlp_tovi::mobile::fixtures::WriteReorderingModel(
                nlp_tovi::mobile::fixtures::MarkerModel()));
  const std::string base = absl::StrCat(
      BUILD_DICTIONARY_PATH, " --source=de --target=en --phrases=", kTestData,
      "/de_en_table.tsv --target-text=", kTestData, "/de_en_text.txt --output-dir=", out);
  // The first run names the step without a model; the second gives a model but names the step of
  // another pair (en to es). Both are usage errors that exit 2.
  for (const std::string& options :
       {std::string(" --todo=upp:lc:reorder_mobile_sort_deen"),
        " --todo=upp:lc:reorder_mobile_sort_enes --reorder-model=" + tmp.path() + "/model.img"}) {
    SCOPED_TRACE(options);
    const int status = std::system((base + options + " 2> " + err).c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_THAT(ReadFile(err), HasSubstr("names a step the pipeline does not have"));
  }
  // Neither refused run left a file behind, not even the lock file.
  EXPECT_THAT(DirEntries(out), ::testing::IsEmpty());
  // The pair's own step together with the model builds, so the two refusals above were about the
  // step and the model, not the image.
  ASSERT_EQ(std::system((base + " --todo=upp:lc:reorder_mobile_sort_deen --reorder-model=" +
                         tmp.path() + "/model.img 2> " + err)
                            .c_str()),
            0)
      << ReadFile(err);
}

// Wrong arguments fail before the table is read, naming what to change.
TEST(BuildDictionaryCliTest, ChecksEveryArgumentFirst) {
  // Every case is refused, or answered with help, before any output is written; this includes the
  // table with no pairs.
  TempDir tmp;
  const std::string out = tmp.Sub("out");
  const std::string table = absl::StrCat(kTestData, "/de_en_table.tsv");
  const std::string text = absl::StrCat(kTestData, "/de_en_text.txt");
  const std::string empty = tmp.path() + "/empty.tsv";
  // Only a comment and a blank line: a file that opens and parses but yields no pair.
  WriteText(empty, "# only a comment\n\n");
  // Mixes the "--opt value" and "--opt=value" spellings, so both must be accepted.
  const std::string good = "--source de --target=en --phrases " + table;
  const struct {
    std::string args;
    int status;
    std::string message;
  } kCases[] = {
      {"--help", 0, "usage: build_dictionary [OPTIONS]"},
      {"-h", 0, "--output-dir=DIR"},
      {good + " --target-text=" + text, 2, "--output-dir is required"},
      {good + " --output-dir=" + out, 2, "give exactly one of --target-text and --arpa"},
      {good + " --target-text " + text + " --output-dir " + out + " --colour=red", 2,
       "unknown option --colour"},
      {"--source=xx --target=en --phrases=" + table + " --arpa=a --output-dir=" + out, 2,
       "--source=xx is not a language code the library knows"},
      {"--source=en --target=en --phrases=" + table + " --arpa=a --output-dir=" + out, 2,
       "two different languages"},
      {good + " --target-text=" + text + " --output-dir=" + out + " --lm-order=9", 2,
       "--lm-order must be 1 to"},
      {good + " --target-text=" + tmp.path() + "/none.txt --output-dir=" + out, 1,
       tmp.path() + "/none.txt (--target-text) cannot be opened: No such file or directory"},
      {good + " --target-text=" + text + " --output-dir=" + tmp.path() + "/none", 1,
       "output directory " + tmp.path() + "/none (--output-dir): No such file or directory"},
      {good + " --target-text=" + text + " --output-dir=" + out + " --todo=upp:xyz", 2,
       "xyz"},
      {"--source=de --target=en --phrases=" + empty + " --target-text=" + text +
           " --output-dir=" + out, 1,
       empty + ": no phrase pair"},
  };
  // Help (status 0) is printed on standard output, and every error on standard error; in every
  // case, standard error may hold only the builder's own lines.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.args);
    const std::string command = absl::StrCat(BUILD_DICTIONARY_PATH, " ", c.args, " > ",
                                             tmp.path(), "/stdout 2> ", tmp.path(), "/stderr");
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.status);
    EXPECT_THAT(ReadFile(tmp.path() + (c.status == 0 ? "/stdout" : "/stderr")),
                HasSubstr(c.message));
    ExpectOnlyTheBuildersLines(ReadFile(tmp.path() + "/stderr"));
    EXPECT_THAT(DirEntries(out), ::testing::IsEmpty());
  }
}

// An input that is a named pipe (or a directory) is refused at once: the
// builder never waits for a writer at its other end. Each run is cut after
// a while, so that a hang fails the test instead of stalling it.
TEST(BuildDictionaryCliTest, InputsThatAreNoRegularFilesAreRefusedAtOnce) {
  // A reader that opens a named pipe blocks until a writer appears, so the builder must check the
  // file type before opening each input.
  TempDir tmp;
  const std::string out = tmp.Sub("out"), err = tmp.path() + "/stderr";
  const std::string fifo = tmp.path() + "/pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // A neural model whose model.img is a named pipe.
  const std::string model = std::string(LV_SOURCE_ROOT) + "/nlp/lexmora/vesk/nmt_decoder/data/en_es_small";
  // Copies four of the demo model's files and makes model.img a pipe, so the check must reach
  // files inside the --nmt-model directory, not just the path given.
  const std::string piped_model = tmp.Sub("piped_model");
  for (const char* f : {"src_vocab.txt", "trg_vocab.txt", "src_wordpiece_model.pb", "options.txt"}) {
    WriteText(piped_model + "/" + f, ReadFile(model + "/" + f));
  }
  ASSERT_EQ(mkfifo((piped_model + "/model.img").c_str(), 0600), 0);
  const std::string table = " --phrases=" + kTestData + "/de_en_table.tsv";
  const std::string text = " --target-text=" + kTestData + "/de_en_text.txt";
  const struct {
    std::string args;
    std::string message;
  } kCases[] = {
      {" --phrases=" + fifo + text, fifo + " (--phrases) is a named pipe, not a regular file"},
      {table + " --target-text=" + fifo, fifo + " (--target-text) is a named pipe"},
      {table + " --arpa=" + fifo, fifo + " (--arpa) is a named pipe"},
      {table + text + " --compound-words=" + fifo, fifo + " (--compound-words) is a named pipe"},
      {table + text + " --reorder-model=" + fifo, fifo + " (--reorder-model) is a named pipe"},
      {table + text + " --reorder-model=" + tmp.path(),
       tmp.path() + " (--reorder-model) is a directory, not a regular file"},
      {table + text + " --nmt-model=" + piped_model,
       piped_model + "/model.img is a named pipe, not a regular file"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.args);
    // timeout kills a hung run after 60 seconds; the builder then does not exit with 1, so the run
    // fails the test instead of stalling it.
    const int status = std::system(absl::StrCat("timeout 60 ", BUILD_DICTIONARY_PATH,
                                                " --source=de --target=en --output-dir=", out,
                                                c.args, " 2> ", err)
                                       .c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_THAT(ReadFile(err), HasSubstr(c.message));
    ExpectOnlyTheBuildersLines(ReadFile(err));
    EXPECT_THAT(DirEntries(out), ::testing::IsEmpty());
  }
}

// Inputs whose dictionary the library would refuse, or load and then
// ignore or misuse, are refused before anything is written; an earlier
// build in the output directory stays as it was.
TEST(BuildDictionaryCliTest, RefusesWhatTheLibraryCannotUse) {
  // A good build is written first; every refused run below must leave its three files byte for
  // byte as they were, and must add no file.
  TempDir tmp;
  const std::string out = tmp.Sub("out"), err = tmp.path() + "/stderr";
  const std::string german = absl::StrCat("--phrases=", kTestData, "/de_en_table.tsv",
                                          " --target-text=", kTestData, "/de_en_text.txt");
  const std::string spanish =
      absl::StrCat("--source=en --target=es --phrases=", kTestData,
                   "/en_es_table.tsv --arpa=", kTestData, "/es.arpa");
  const std::string earlier = absl::StrCat(BUILD_DICTIONARY_PATH, " --source=de --target=en ",
                                           german, " --output-dir=", out, " 2> ", err);
  ASSERT_EQ(std::system(earlier.c_str()), 0) << ReadFile(err);
  // Snapshot of the earlier build's files, in DictionaryFilePaths order, for comparison after each
  // refused run.
  std::vector<std::string> before;
  for (const std::string& path : DictionaryFilePaths(out, "de", "en")) {
    before.push_back(ReadFile(path));
  }

  // Reordering models: random bytes, one byte, a text file.
  std::string random(3000, '\0');
  // A fixed-seed generator whose top byte at each step becomes a byte of the image, so the
  // "random" model is the same on every run.
  uint32_t x = 12345;
  for (char& c : random) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
  WriteText(tmp.path() + "/random.img", random);
  WriteText(tmp.path() + "/byte.img", "x");
  WriteText(tmp.path() + "/text.img", "this is a reordering model\n");
  // Neural models: the demo model with one file changed.
  const std::string model = std::string(LV_SOURCE_ROOT) + "/nlp/lexmora/vesk/nmt_decoder/data/en_es_small";
  // Makes a copy of the demo model under `name`, with the one file `file` passed through `change`
  // and the other four copied unchanged.
  auto mutated = [&](const std::string& name, const std::string& file,
                     const std::function<std::string(std::string)>& change) {
    const std::string dir = tmp.Sub(name);
    for (const char* f : {"model.img", "src_vocab.txt", "trg_vocab.txt", "src_wordpiece_model.pb",
                          "options.txt"}) {
      const std::string bytes = ReadFile(model + "/" + f);
      WriteText(dir + "/" + f, f == file ? change(bytes) : bytes);
    }
    return dir;
  };
  // Replaces only the first match; text without `from` comes back unchanged.
  auto replace = [](const std::string& from, const std::string& to) {
    return [=](std::string text) {
      const size_t at = text.find(from);
      return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
  };
  auto empty = [](const std::string&) { return std::string(); };
  const std::string empty_wpm = mutated("empty_wpm", "src_wordpiece_model.pb", empty);
  // The sixth entry replaced by the fifth: the size stays, the ids shift.
  const std::string repeated = mutated("repeated", "trg_vocab.txt", [](std::string t) {
    std::vector<std::string> lines = absl::StrSplit(t, '\n');
    lines[5] = lines[4];
    return absl::StrJoin(lines, "\n");
  });
  const std::string junk_img = mutated("junk_img", "model.img", [&](std::string) { return random; });
  const std::string empty_img = mutated("empty_img", "model.img", empty);
  const std::string empty_vocab = mutated("empty_vocab", "src_vocab.txt", empty);
  const std::string empty_options = mutated("empty_options", "options.txt", empty);
  // Each options edit keeps the file parseable but makes the described model unusable: no LSTM
  // layers, a declared target-vocabulary size one above the original, a NaN length factor, no
  // buckets.
  const std::string no_lstms = mutated("no_lstms", "options.txt", replace("num_lstms: 2", "num_lstms: 0"));
  const std::string off_by_one =
      mutated("off_by_one", "options.txt", replace("trg_vocab_size: 266", "trg_vocab_size: 267"));
  const std::string nan_factor = mutated(
      "nan_factor", "options.txt", replace("max_length_factor: 2.0", "max_length_factor: nan"));
  const std::string no_buckets =
      mutated("no_buckets", "options.txt", replace("num_buckets: 4", "num_buckets: 0"));
  auto not_utf8 = [](std::string text) { return "\xE9\n" + text; };
  const std::string latin_vocab = mutated("latin_vocab", "trg_vocab.txt", not_utf8);
  const std::string latin_options = mutated("latin_options", "options.txt", not_utf8);
  // Index 0 of DictionaryFilePaths is the both file, which is given as input below to check that
  // the builder refuses to read a file it is about to overwrite.
  const std::string both_file = DictionaryFilePaths(out, "de", "en")[0];
  const std::string spanish_table =
      absl::StrCat("--source=en --target=es --phrases=", kTestData, "/en_es_table.tsv");
  const std::string latin_arpa = tmp.path() + "/latin.arpa", sure_arpa = tmp.path() + "/sure.arpa";
  // The unigram entry is the fourth line of each file: one has a byte that is not UTF-8, the other
  // a log10 probability above 0, that is, a probability above 1.
  WriteText(latin_arpa, "\\data\\\nngram 1=1\n\\1-grams:\n-1\tcaf\xE9\n\\end\\\n");
  WriteText(sure_arpa, "\\data\\\nngram 1=1\n\\1-grams:\n0.5\tcafe\n\\end\\\n");
  // A byte-order mark is no phrase line.
  const std::string marked_comment = tmp.path() + "/marked_comment.tsv";
  // After the mark the whole file is a comment, so the table holds no pair and is refused as
  // empty, not as a bad line.
  WriteText(marked_comment, "\xEF\xBB\xBF# only a comment\n");

  const struct {
    std::string args;
    int status;
    std::string message;
  } kCases[] = {
      {"--source=pt_BR --target=en " + german, 2,
       "--source=pt_BR is not a language tag the library accepts"},
      {"--source=de --target=zh_CN " + german, 2, "write zh-CN"},
      {"--source=zh --target=en " + german, 2,
       "--source=zh: Chinese dictionaries cannot be built"},
      {"--source=ZH --target=en " + german, 2, "script conversion segment"},
      {"--source=de --target=zh-Hant " + german, 2, "--target=zh-Hant: Chinese"},
      {"--source=de --target=DE " + german, 2, "two different languages"},
      {"--source=de --target=en " + german + " --reorder-model=" + tmp.path() + "/random.img", 1,
       tmp.path() + "/random.img is not a usable reordering model: "},
      {"--source=de --target=en " + german + " --reorder-model=" + tmp.path() + "/byte.img", 1,
       tmp.path() + "/byte.img is not a usable reordering model: "},
      {"--source=de --target=en " + german + " --reorder-model=" + tmp.path() + "/text.img", 1,
       tmp.path() + "/text.img is not a usable reordering model: "},
      {spanish + " --nmt-model=" + empty_wpm, 1, "the word-piece model is empty"},
      {spanish + " --nmt-model=" + repeated, 1,
       repeated + "/trg_vocab.txt: entry 6 repeats entry 5"},
      {spanish + " --nmt-model=" + junk_img, 1, junk_img + ": not a neural model the library"},
      {spanish + " --nmt-model=" + empty_img, 1, empty_img + ": not a neural model the library"},
      {spanish + " --nmt-model=" + empty_vocab, 1,
       empty_vocab + "/src_vocab.txt: not a usable vocabulary"},
      {spanish + " --nmt-model=" + empty_options, 1, empty_options + ": not a neural model"},
      {spanish + " --nmt-model=" + no_lstms, 1, no_lstms + ": not a neural model"},
      {spanish + " --nmt-model=" + off_by_one, 1, off_by_one + ": not a neural model"},
      {spanish + " --nmt-model=" + nan_factor, 1, nan_factor + ": not a neural model"},
      {spanish + " --nmt-model=" + no_buckets, 1, no_buckets + ": not a neural model"},
      {spanish + " --nmt-model=" + latin_vocab, 1,
       latin_vocab + "/trg_vocab.txt:1: not valid UTF-8"},
      {spanish + " --nmt-model=" + latin_options, 1,
       latin_options + "/options.txt:1: not valid UTF-8"},
      {spanish_table + " --arpa=" + latin_arpa, 1, latin_arpa + ":4: not valid UTF-8"},
      {spanish_table + " --arpa=" + sure_arpa, 1,
       sure_arpa + ":4: log10 probability 0.5 is above 0"},
      {absl::StrCat("--source=de --target=en --phrases=", marked_comment, " --target-text=",
                    kTestData, "/de_en_text.txt"),
       1, marked_comment + ": no phrase pair"},
      {absl::StrCat("--source=de --target=en --phrases=", both_file, " --target-text=", kTestData,
                    "/de_en_text.txt"),
       2, "--phrases=" + both_file + " is one of the files this build writes"},
  };
  // Language and argument problems exit 2, unusable file contents exit 1; either way only the
  // builder's lines appear on standard error, and the earlier build stays intact.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.args);
    const std::string command = absl::StrCat(BUILD_DICTIONARY_PATH, " ", c.args,
                                             " --output-dir=", out, " 2> ", err);
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.status);
    EXPECT_THAT(ReadFile(err), HasSubstr(c.message));
    ExpectOnlyTheBuildersLines(ReadFile(err));
    // The earlier build's three files plus its lock file: a refused run must add no temporary
    // file.
    EXPECT_EQ(DirEntries(out).size(), 4u);  // the three files and the lock file
    const std::vector<std::string> paths = DictionaryFilePaths(out, "de", "en");
    for (size_t i = 0; i < paths.size(); ++i) EXPECT_EQ(ReadFile(paths[i]), before[i]) << paths[i];
  }
}

// What passes the checks loads: the demo neural model as given, and the
// builder's exit 0 comes after the library translated a phrase.
TEST(BuildDictionaryCliTest, UsableModelsBuild) {
  // Exit 0 comes after the progress line that reports loading the written dictionary and
  // translating "hello", so success means the library used the files.
  TempDir tmp;
  const std::string out = tmp.Sub("out"), err = tmp.path() + "/stderr";
  const std::string command = absl::StrCat(
      BUILD_DICTIONARY_PATH, " --source=en --target=es --phrases=", kTestData,
      "/en_es_table.tsv --arpa=", kTestData, "/es.arpa --nmt-model=", LV_SOURCE_ROOT,
      "/nlp/lexmora/vesk/nmt_decoder/data/en_es_small --output-dir=", out, " 2> ", err);
  ASSERT_EQ(std::system(command.c_str()), 0) << ReadFile(err);
  EXPECT_THAT(ReadFile(err), HasSubstr("loading the dictionary and translating \"hello\""));
  EXPECT_THAT(DirEntries(out), ::testing::UnorderedElementsAre(
                                   ".build_dictionary.lock", "merged_dict_en_es_25_both.bin",
                                   "merged_dict_en_es_25_from_en.bin",
                                   "merged_dict_en_es_25_update.bin"));
}

// The model's text files are read as every text input: a byte-order mark
// at the start is no part of the first piece or option.
TEST(BuildDictionaryTest, NeuralModelTextFilesSkipAByteOrderMark) {
  // Only the .txt files get the mark; the image and the word-piece model stay byte-identical, so
  // any difference comes from the text readers.
  TempDir tmp;
  const std::string model = std::string(LV_SOURCE_ROOT) + "/nlp/lexmora/vesk/nmt_decoder/data/en_es_small";
  const std::string marked = tmp.Sub("marked");
  for (const char* f : {"model.img", "src_vocab.txt", "trg_vocab.txt", "src_wordpiece_model.pb",
                        "options.txt"}) {
    const bool text = absl::EndsWith(f, ".txt");
    WriteText(marked + "/" + f, (text ? "\xEF\xBB\xBF" : "") + ReadFile(model + "/" + f));
  }
  NeuralModelFiles plain, with_mark;
  std::string error;
  // Reading the unmarked demo model gives the reference vocabularies and options the marked copy
  // must equal.
  ASSERT_TRUE(ReadNeuralModelDir(model, i18n::languages::ENGLISH, &plain, &error)) << error;
  ASSERT_TRUE(ReadNeuralModelDir(marked, i18n::languages::ENGLISH, &with_mark, &error)) << error;
  EXPECT_EQ(with_mark.src_vocab, plain.src_vocab);
  EXPECT_EQ(with_mark.trg_vocab, plain.trg_vocab);
  EXPECT_EQ(with_mark.options, plain.options);
  // The marked copy must also pass the full model check, not just read the same.
  EXPECT_TRUE(CheckNeuralModel(with_mark, marked, &error)) << error;
}

// Files that fail the load are reported with its code and reason, and a
// working folder that is not installed leaves nothing behind.
TEST(BuildDictionaryTest, StagedFilesThatDoNotLoadLeaveTheOutputAlone) {
  // The staged working folder lives only within the braces; it is never installed, and leaving the
  // scope must remove it.
  TempDir tmp;
  const std::string out = tmp.Sub("out");
  std::string error;
  {
    StagedOutput staged(out);
    // The callback passed to Create is an empty function here, since its calls do not matter to
    // this test.
    ASSERT_TRUE(staged.Create([](const std::string&) {}, &error)) << error;
    ASSERT_TRUE(BuildGerman(staged.path(), &error)) << error;
    const std::string from = DictionaryFilePaths(staged.path(), "de", "en")[1];
    const std::string bytes = ReadFile(from);
    // Cutting the from file in half must make the load fail with code 2; writing the bytes back
    // must make it succeed, which shows the failure came from that file.
    WriteText(from, bytes.substr(0, bytes.size() / 2));
    BuiltDictionary built{"de", "en", staged.path(), tmp.Sub("cache"), false, "das haus"};
    EXPECT_FALSE(LoadAndTranslate(built, &error));
    EXPECT_THAT(error, HasSubstr("the written dictionary does not load (load error 2"));
    WriteText(from, bytes);
    ASSERT_TRUE(LoadAndTranslate(built, &error)) << error;
  }
  // Only the builder's lock file stays; neither the staged files nor the translator's cache (a
  // separate folder) appears in `out`.
  EXPECT_THAT(DirEntries(out), ::testing::ElementsAre(".build_dictionary.lock"));
}

TEST(BuildDictionaryTest, IdSpaceLimitsNameTheLine) {
  DictionaryInput input;
  input.source = "de";
  input.target = "en";
  input.table_name = "t.tsv";
  std::string error;
  ASSERT_TRUE(ReadPhraseTable("a\tx\t1\nb c\ty\t1\nd\tx y z\t1\n", "t.tsv", LowerCaseWords("de"),
                              &input.characters, &input.pairs, &error));
  // A one-entry language model is enough for BuildDictionary, which here is handed a table without
  // text.
  input.lm = {{{"x"}, 1.0f, 0.0f}};
  DictionaryFiles files;
  BuildReport report;
  // Four source words need ids 2-5.
  EXPECT_FALSE(BuildDictionary(input, BuildLimits{5, 1u << 23}, &files, &report, &error));
  EXPECT_EQ(error, "t.tsv:3: too many source words for the id space (3 at most)");
  // Three target words, one phrase entry (the three-word target) and one
  // n-gram record (b c) need target-side ids 2-6.
  EXPECT_FALSE(BuildDictionary(input, BuildLimits{6, 4}, &files, &report, &error));
  EXPECT_EQ(error, "t.tsv:3: too many target words for the id space (2 at most)");
  // With an end of 6, all three words fit, but the phrase entry and the n-gram record take the
  // total to five ids (2 to 6), which needs an end of 7.
  EXPECT_FALSE(BuildDictionary(input, BuildLimits{6, 6}, &files, &report, &error));
  EXPECT_THAT(error, HasSubstr("needs 5 target-side ids"));
  EXPECT_TRUE(BuildDictionary(input, BuildLimits{6, 7}, &files, &report, &error)) << error;
}

// A score code is the field times 8, and one field step is kMaxCost / 510 ≈ 0.0196 in cost; the
// tolerance is half a step. For example, p = 0.5 costs 0.301, or 15.35 steps, and field 15 decodes
// to 0.294, within 0.0098.
TEST(BuildDictionaryTest, ScoresDecodeThroughTheReadersScoreTable) {
  const std::string table = ScoreTable();
  // The table is handed to the reader as raw bytes, exactly as it sits in a file.
  const auto* bytes = reinterpret_cast<const uint8_t*>(table.data());
  for (double p : {1.0, 0.9, 0.5, 0.1, 1e-3, 1e-9}) {
    SCOPED_TRACE(p);
    const float cost = md::DecodeQuantizedScore(bytes, static_cast<int>(ScoreField(p) * 8));
    EXPECT_NEAR(cost, -std::log10(p), kMaxCost / 510 / 2 + 1e-6);
  }
  // Costs beyond the range are clamped, never wrapped into the
  // whole-sentence mark.
  EXPECT_EQ(ScoreField(1e-30), 510u);
}

// The segments of built files, checked as the loader checks them.
void CollectBuilt(const DictionaryFiles& files, std::vector<md::SegmentEntry>* table,
                  md::DictSegments* dict, int direction = 0) {
  // The buffers point into the callers' strings, so `files` must outlive every use of them; the
  // checks run in the loader's order: headers, agreement between files, segment collection,
  // sanity, dependencies, direction.
  std::vector<md::DictBuffer> buffers;
  for (const std::string* f : {&files.both, &files.from, &files.update}) {
    buffers.push_back({reinterpret_cast<const uint8_t*>(f->data()),
                       static_cast<uint32_t>(f->size())});
  }
  // An ASSERT in this void helper only returns from the helper, so each caller checks
  // HasFatalFailure before using `table` or `dict`.
  ASSERT_TRUE(md::CheckFileHeaders(buffers));
  ASSERT_TRUE(md::CheckFilesAgree(buffers));
  ASSERT_TRUE(md::CollectSegments(buffers, table));
  ASSERT_TRUE(md::SanityCheckSegments(*table));
  ASSERT_TRUE(md::CheckAllDependencies(*table));
  // `direction` picks one of the dictionary's two directions; direction 0 is de to en for the
  // German builds.
  ASSERT_TRUE(md::CollectDictSegments(*table, direction, dict));
}

// A word and its accent variant stay in one source word list: the lookup
// takes a variant from the first list that has one, even when the second
// holds the exact word.
TEST(BuildDictionaryTest, VariantsStayInOneWordList) {
  // Four source words split into two lists at the middle; fur and its accent variant must both
  // land in one of them, or the lookup would return the variant from the first list for the word
  // in the second.
  DictionaryInput input;
  input.source = "de";
  input.target = "en";
  input.table_name = "t.tsv";
  std::string error;
  ASSERT_TRUE(ReadPhraseTable("ab\tx\t1\nfur\tfur\t1\nf\xC3\xBCr\tfor\t1\nxyz\ty\t1\n",
                              "t.tsv", LowerCaseWords("de"), &input.characters, &input.pairs,
                              &error));
  input.lm = {{{"x"}, 1.0f, 0.0f}};
  DictionaryFiles files;
  BuildReport report;
  ASSERT_TRUE(BuildDictionary(input, BuildLimits(), &files, &report, &error)) << error;
  std::vector<md::SegmentEntry> table;
  md::DictSegments dict;
  CollectBuilt(files, &table, &dict);
  if (HasFatalFailure()) return;
  // Two word lists, so the split really happened and the test does not pass by having a single
  // list.
  ASSERT_EQ(dict.src_word_lists.size(), 2u);
  std::vector<std::string> internal;
  std::vector<int32_t> ids;
  // Each token must come back as itself, not as its accent variant.
  md::LookupSourceTokens(dict, {"f\xC3\xBCr", "fur", "xyz"}, &internal, &ids);
  EXPECT_THAT(internal, ::testing::ElementsAre("f\xC3\xBCr", "fur", "xyz"));
}

// The built files read back through the dictionary's readers: the phrase
// table of a sentence holds single words, a phrase of two source words
// reached through the n-gram list (with and without a translation of its
// first word alone), the ranked alternatives of a phrase entry, and a pair
// repeated with another case of the source keeping its better probability.
TEST(BuildDictionaryTest, PhraseTableReadsBackThroughTheReaders) {
  // Straße and straße merge after lower-casing, and the pair with street keeps 0.6 over 0.5; the
  // decoded costs below show which probability survived.
  DictionaryInput input;
  input.source = "de";
  input.target = "en";
  input.table_name = "t.tsv";
  std::string error;
  ASSERT_TRUE(ReadPhraseTable(
      "guten\tgood\t0.9\nTag\tday\t0.8\nguten Tag\thello\t0.9\nder Hund\tthe dog\t0.8\n"
      "Straße\tstreet\t0.6\nStraße\troad\t0.3\nStraße\tthe long and winding road\t0.01\n"
      "straße\tstreet\t0.5\n\xC3\x98l\toil\t0.9\n",
      "t.tsv", LowerCaseWords("de"), &input.characters, &input.pairs, &error))
      << error;
  input.lm = {{{"good"}, 1.0f, 0.0f}};
  DictionaryFiles files;
  BuildReport report;
  ASSERT_TRUE(BuildDictionary(input, BuildLimits(), &files, &report, &error)) << error;
  // Two n-gram records are the two-word sources: guten tag and der hund.
  EXPECT_EQ(report.phrase_entries, 2u);  // the dog; straße
  EXPECT_EQ(report.ngram_records, 2u);

  std::vector<md::SegmentEntry> table;
  md::DictSegments dict;
  CollectBuilt(files, &table, &dict);
  if (HasFatalFailure()) return;

  std::vector<std::string> internal;
  std::vector<int32_t> ids;
  // Case differences are found through the Encoding's case maps, also for
  // a letter without an ASCII base (Ø).
  md::LookupSourceTokens(dict, {"Guten", "tag", "der", "hund", "Straße", "\xC3\x98L"},
                         &internal, &ids);
  EXPECT_THAT(internal, ::testing::ElementsAre("guten", "tag", "der", "hund",
                                               "stra\xC3\x9F" "e", "\xC3\xB8l"));
  const md::PhraseTable phrases = md::BuildPhraseTable(dict, ids);
  // 0.011 is a little above half a score step (0.0098), so each cost must decode to its own
  // probability.
  auto cost = [](double p) { return ::testing::FloatNear(-std::log10(p), 0.011); };
  using ::testing::ElementsAre;
  using ::testing::Pair;
  // "guten tag" and "der hund" are reached through the n-gram list; guten also has an entry of its
  // own, der does not. Straße lists all three alternatives, including the five-word target.
  EXPECT_THAT(phrases,
              ElementsAre(Pair("der hund", ElementsAre(Pair("the dog", cost(0.8)))),
                          Pair("guten", ElementsAre(Pair("good", cost(0.9)))),
                          Pair("guten tag", ElementsAre(Pair("hello", cost(0.9)))),
                          Pair("stra\xC3\x9F" "e",
                               ElementsAre(Pair("road", cost(0.3)), Pair("street", cost(0.6)),
                                           Pair("the long and winding road", cost(0.01)))),
                          Pair("tag", ElementsAre(Pair("day", cost(0.8)))),
                          Pair("\xC3\xB8l", ElementsAre(Pair("oil", cost(0.9))))));
}

// Loads a de -> en dictionary directory into `translator`.
int LoadGerman(const TempDir& tmp, const std::string& dir,
               offline::service::Translator* translator) {
  // Version "25" matches the version in the file names; the return value is the load code: 0 on
  // success, 2 for files refused as a bad dictionary, as the tests below expect.
  offline::service::DictSpec spec;
  spec.set_source_language("de");
  spec.set_target_language("en");
  spec.set_version("25");
  spec.set_dictionary_dir(dir);
  // Each call asks for the same "cache" subfolder, which Sub leaves in place when it already
  // exists.
  spec.set_cache_dir(tmp.Sub("cache"));
  return translator->Load(spec);
}

// Only the translated text is returned; the rest of the response is ignored.
std::string Translate(offline::service::Translator* translator, const std::string& text) {
  offline::service::TranslateRequest request;
  request.set_text(text);
  return translator->Translate(request).translation();
}

TEST(BuildDictionaryTest, DefaultTodoNamesTheStepsTheDictionaryNeeds) {
  using namespace i18n::languages;
  // Steps come in a fixed order: upp, b2a (English source only), lc, then decomp_src with a
  // compound model, then the pair's reordering step with a reordering model.
  EXPECT_EQ(DefaultTodo(GERMAN, ENGLISH, false, false), "upp:lc");
  EXPECT_EQ(DefaultTodo(GERMAN, ENGLISH, true, false), "upp:lc:decomp_src");
  EXPECT_EQ(DefaultTodo(GERMAN, ENGLISH, true, true),
            "upp:lc:decomp_src:reorder_mobile_sort_deen");
  EXPECT_EQ(DefaultTodo(ENGLISH, SPANISH, false, false), "upp:b2a:lc");
  EXPECT_EQ(DefaultTodo(ENGLISH, SPANISH, false, true), "upp:b2a:lc:reorder_mobile_sort_enes");
  EXPECT_EQ(NeuralTodo(ENGLISH, true), "upp_noseg:b2a:lc:wpm:add_period30");
  EXPECT_EQ(NeuralTodo(ENGLISH, false), "upp_noseg:b2a:lc:wpm");
  EXPECT_EQ(NeuralTodo(GERMAN, true), "upp_noseg:lc:wpm");
  // A line of exactly the marker bytes followed by a period counts, even with a CRLF ending; a
  // bare period, or the marked period with more after it, does not.
  EXPECT_TRUE(HasPeriodPiece("<s>\n\xE2\x96\x81\n\xE2\x96\x81.\r\nx\n"));
  EXPECT_FALSE(HasPeriodPiece("<s>\n\xE2\x96\x81\n.\n\xE2\x96\x81.x\n"));
}

TEST(BuildDictionaryTest, CompoundWordListReadsOneWordALine) {
  std::vector<std::string> words;
  std::string error;
  // The comment line and the blank line are skipped, CR and surrounding spaces are trimmed, so
  // only two words remain.
  ASSERT_TRUE(ReadCompoundWords("# parts\nhaus\r\n\n tür \n", "w.txt", &words, &error));
  EXPECT_THAT(words, ::testing::ElementsAre("haus", "t\xC3\xBCr"));
  // A line with an inner space is refused with the file name and its line.
  EXPECT_FALSE(ReadCompoundWords("haus\nhaus tür\n", "w.txt", &words, &error));
  EXPECT_EQ(error, "w.txt:2: one word a line, without spaces");
  // Only a well-formed pair with a one-word source counts: the comment, the two-word source and
  // the malformed "bad" line add nothing.
  EXPECT_THAT(OneWordSourcePhrases("# c\nhaus\thouse\t0.8\nguten Tag\thello\t0.9\nbad\n"),
              ::testing::ElementsAre("haus"));
}

// With a compound model, an unknown compound splits into parts of the
// table or the list (the linking e dropped); words the table has stay
// whole, and words of fewer than four characters ("tag") are no parts.
TEST(BuildDictionaryTest, CompoundModelSplitsUnknownCompoundsOnTheRoad) {
  // Both builds use the checked-in table; only `split` gets a compound model, with "hund" and
  // "eis" added to the table's one-word sources.
  TempDir tmp;
  const std::string plain = tmp.Sub("plain"), split = tmp.Sub("split");
  std::string error;
  ASSERT_TRUE(BuildGerman(plain, &error)) << error;
  ASSERT_TRUE(BuildGerman(split, &error, {"hund", "eis"})) << error;
  offline::service::Translator without, with;
  ASSERT_EQ(LoadGerman(tmp, plain, &without), 0);
  ASSERT_EQ(LoadGerman(tmp, split, &with), 0);
  // Without a compound model the unknown compound passes through lower-cased.
  EXPECT_EQ(Translate(&without, "das Großhaus ist groß"), "the großhaus is big");
  // groß and haus are both table words, so the compound splits into them and each is translated.
  EXPECT_EQ(Translate(&with, "das Großhaus ist groß"), "the big house is big");
  // hund comes from the list, and the linking e is dropped; it has no translation, so it passes
  // through.
  EXPECT_EQ(Translate(&with, "das Hundehaus ist groß"), "the hund house is big");
  // tag has three characters, so it cannot be a part and the word stays whole.
  EXPECT_EQ(Translate(&with, "das Tageshaus ist groß"), "the tageshaus is big");
  // eis is in the list but has three characters, so it is no part either.
  EXPECT_EQ(Translate(&with, "das Eishaus ist groß"), "the eishaus is big");
  EXPECT_EQ(Translate(&with, "das Haus ist groß"), "the house is big");
}

// The phrase-based road over a dictionary built from the checked-in data:
// two-word source phrases come out as their phrase translations.
TEST(BuildDictionaryTest, BuiltDictionaryTranslatesThroughTheState) {
  // Loading goes through the translator with the version-25 names that WriteDictionaryFiles used.
  TempDir tmp;
  const std::string dir = tmp.Sub("dict");
  std::string error;
  ASSERT_TRUE(BuildGerman(dir, &error)) << error;
  offline::service::Translator translator;
  ASSERT_EQ(LoadGerman(tmp, dir, &translator), 0);
  auto translate = [&](const std::string& text) { return Translate(&translator, text); };
  EXPECT_EQ(translate("das haus ist groß"), "the house is big");
  EXPECT_EQ(translate("guten tag"), "hello");
  EXPECT_EQ(translate("der hund ist groß"), "the dog is big");
  // hund has no table entry on its own and passes through, while guten alone becomes good, so the
  // two-word entry applies only to guten tag.
  EXPECT_EQ(translate("guten hund"), "good hund");
  // The table's source phrases went through the same preprocessing.
  EXPECT_EQ(translate("das E-Mail ist groß"), "the email is big");
}

// Files of two builds side by side (a builder killed between its renames,
// two builders into one directory) never load, whatever the builds differ
// in: every file of the one build in place of its namesake of the other is
// refused with a bad dictionary's code; each build alone translates.
TEST(BuildDictionaryTest, FilesOfTwoBuildsNeverLoadTogether) {
  // Each variant of the table changes something different (the source words, only a target, or
  // only a score), so any change of content must separate two builds.
  const std::string table = ReadFile(kTestData + "/de_en_table.tsv");
  // Fails the test when `from` is missing, so a variant can never silently equal the checked-in
  // table; the copy leaves `table` itself unchanged.
  auto replaced = [&](const std::string& from, const std::string& to) {
    const size_t at = table.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return std::string(table).replace(at, from.size(), to);
  };
  const std::pair<const char*, std::string> tables[] = {
      {"checked-in", table},
      {"source words", table + "Hunde\tdog\t0.7\n"},
      {"targets only", replaced("groß\ttall\t0.3", "groß\tlarge\t0.3")},
      {"scores only", replaced("groß\ttall\t0.3", "groß\ttall\t0.2")},
  };
  std::vector<DictionaryFiles> builds;
  for (const auto& [name, text] : tables) {
    DictionaryFiles files;
    BuildReport report;
    std::string error;
    ASSERT_TRUE(BuildFromTable("de", text, &files, &report, &error)) << name << ": " << error;
    builds.push_back(files);
  }
  TempDir tmp;
  const std::string dir = tmp.Sub("dict");
  // Every load overwrites the same directory, so each load sees only the files just written.
  auto load = [&](const DictionaryFiles& files, offline::service::Translator* translator) {
    std::string error;
    EXPECT_TRUE(WriteDictionaryFiles(dir, "de", "en", files, &error)) << error;
    return LoadGerman(tmp, dir, translator);
  };
  // Each build must load and translate on its own; then each of its three files, set among every
  // other build's remaining files, gives 4 × 3 × 3 = 36 mixed loads, all expected to return 2.
  for (size_t x = 0; x < builds.size(); ++x) {
    offline::service::Translator alone;
    ASSERT_EQ(load(builds[x], &alone), 0) << tables[x].first;
    EXPECT_EQ(Translate(&alone, "das haus ist groß"), "the house is big") << tables[x].first;
    for (size_t y = 0; y < builds.size(); ++y) {
      if (x == y) continue;
      // Pointers to members walk the three files, so one loop swaps each of them in turn.
      for (std::string DictionaryFiles::*file :
           {&DictionaryFiles::both, &DictionaryFiles::from, &DictionaryFiles::update}) {
        DictionaryFiles mixed = builds[y];
        mixed.*file = builds[x].*file;
        offline::service::Translator translator;
        EXPECT_EQ(load(mixed, &translator), 2)
            << "a file of the " << tables[x].first << " build among the " << tables[y].first
            << " build's";
      }
    }
  }
}

// Elided words of the table come out as the tokeniser makes them of a
// sentence ("l'eau" is "l'" "eau"), also alone or before a blank.
TEST(SourceNormalizerTest, ElidedWordsAsInSentences) {
  std::string error;
  const std::unique_ptr<SourceNormalizer> fr = SourceNormalizer::Create("fr", "upp:lc", "", "", &error);
  ASSERT_NE(fr, nullptr) << error;
  const struct {
    const char* phrase;
    std::vector<std::string> words;
  } kCases[] = {
      {"l'eau est bonne", {"l'", "eau", "est", "bonne"}},  // a sentence
      {"l'", {"l'"}},
      {"L’", {"l'"}},
      {"l' eau", {"l'", "eau"}},
      {"de l' eau", {"de", "l'", "eau"}},
      {"d'", {"d'"}},
      // The tokeniser keeps these with their word, so they stay as they were.
      {"j'ai", {"j'ai"}},
      {"j' ai", {"j", "'", "ai"}},
      {"dogs' bone", {"dogs", "'", "bone"}},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(fr->Words(c.phrase), c.words) << c.phrase;
  }
}

// Japanese: more than 128 characters beyond ASCII make a two-byte coding;
// the state loads the dictionary (it requires segmentation for Japanese)
// with the todo as written, so sentences are cut by the built-in segmenter
// inside translation, as the table's phrases were when it was built.
TEST(BuildDictionaryTest, JapaneseIsCodedInTwoBytesAndSegmentedInsideTranslation) {
  // Japanese needs more than 128 characters beyond ASCII, which the report shows as two-byte
  // coding, and segmentation, which the state checks at Init.
  DictionaryFiles files;
  BuildReport report;
  std::string error;
  ASSERT_TRUE(BuildFromTestData("ja", &files, &report, &error)) << error;
  EXPECT_TRUE(report.two_byte_coding);
  std::vector<md::SegmentEntry> table;
  md::DictSegments dict;
  // Direction 1 selects ja to en.
  CollectBuilt(files, &table, &dict, /*direction=*/1);  // "en" sorts first
  if (HasFatalFailure()) return;
  EXPECT_EQ(dict.src_encoding.charactersize(), 2u);
  // Words are found exactly, also the table's target words.
  std::vector<std::string> internal;
  std::vector<int32_t> ids;
  // The one-character word is in the table; the same character doubled is not, and must not be
  // found by a partial match.
  md::LookupSourceTokens(dict, {"\xE7\x8C\xAB", "\xE7\x8C\xAB\xE7\x8C\xAB"}, &internal, &ids);
  EXPECT_NE(ids[0], 0);
  EXPECT_EQ(ids[1], 0);
  // Target words are looked up exactly: the table's lower-case form is found, the capitalised one
  // is not.
  EXPECT_NE(md::LookupTargetWordId(dict, "student"), 0u);
  EXPECT_EQ(md::LookupTargetWordId(dict, "Student"), 0u);

  md::MergedDictState state;
  state.Setup("ja", "en", false, "", "", "");
  // The files are added in the same order as CollectBuilt uses: both, from, update.
  for (const std::string* f : {&files.both, &files.from, &files.update}) {
    state.AddFile(reinterpret_cast<const uint8_t*>(f->data()), static_cast<uint32_t>(f->size()));
  }
  ASSERT_TRUE(state.Init());
  // The state requires segmentation for Japanese and finds the SourceSegmentation segment the
  // builder adds.
  EXPECT_EQ(state.segmentation_present(), 1);
  // Japanese is a segmented language, so its options are version 1.1 (257).
  EXPECT_EQ(state.decoder_options_version(), DecoderOptionsVersion("ja"));
  for (const auto& [mode, options] : state.decoder_options().modes) {
    EXPECT_EQ(options.preproc_todo, "upp:lc") << mode;
  }
  // The sentences below are cut at the particles by the built-in model;
  // "学生です" and "本です" are two-word phrases of the table, cut the same
  // way when it was built.
  std::vector<std::string> out;
  std::vector<offline::service::ExecutionInfo> infos;
  state.TranslateSentences({}, {"\xE7\xA7\x81\xE3\x81\xAF\xE5\xAD\xA6\xE7\x94\x9F"
                                "\xE3\x81\xA7\xE3\x81\x99",       // 私は学生です
                                "\xE3\x81\x93\xE3\x82\x8C\xE3\x81\xAF\xE6\x9C\xAC"
                                "\xE3\x81\xA7\xE3\x81\x99"},      // これは本です
                           &out, &infos);
  // The two-word phrases in both sentences come out as the table's phrase translations.
  EXPECT_THAT(out, ::testing::ElementsAre("I am a student", "this is a book"));
}

}  // namespace
}  // namespace translating::dict_builder
