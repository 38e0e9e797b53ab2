// Fuzz target of the dictionary builder's readers of a user's files. The
// first byte picks the reader (its value modulo 3), the rest is the file:
//   0: a phrase table, and a dictionary built from what it accepted, with
//      a compound model of its one-word source phrases;
//   1: target-language text, estimated into a trigram language model;
//   2: a compound word list, made into a compound model.
// (ARPA files go through the language-model builder's reader, which
// lm_text_fuzzer covers.)
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "tools/dict_builder/compound_model.h"
#include "tools/dict_builder/dictionary_builder.h"
#include "tools/dict_builder/phrase_table_reader.h"
#include "tools/dict_builder/text_language_model.h"

namespace db = translating::dict_builder;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const absl::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string error;
  if (data[0] % 3 == 0) {
    db::DictionaryInput input;
    input.source = "de";
    input.target = "en";
    input.table_name = "table.tsv";
    if (!db::ReadPhraseTable(text, input.table_name, db::LowerCaseWords("de"),
                             &input.characters, &input.pairs, &error)) {
      return 0;
    }
    input.lm = {{{"the"}, 1.0f, 0.0f}};
    input.compound_model =
        db::BuildCompoundModel(i18n::languages::GERMAN, db::OneWordSourcePhrases(text));
    db::DictionaryFiles files;
    db::BuildReport report;
    db::BuildDictionary(input, db::BuildLimits(), &files, &report, &error);
  } else if (data[0] % 3 == 1) {
    std::vector<nlp::fixtures::NgramEntry> entries;
    db::TextLmReport report;
    db::EstimateLanguageModel(text, "text.txt", 3, {"the", "house"}, "en", &entries, &report,
                              &error);
  } else {
    std::vector<std::string> words;
    if (db::ReadCompoundWords(text, "words.txt", &words, &error)) {
      db::BuildCompoundModel(i18n::languages::GERMAN, words);
    }
  }
  return 0;
}
