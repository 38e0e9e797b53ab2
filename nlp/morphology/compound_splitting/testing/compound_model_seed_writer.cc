// Writes the seeds of compound_model_fuzzer into the folder argv[1]: models
// made by the test writer (toy and German-like, with every morpheme list
// filled), each followed by words to split.
#include <string>
#include <vector>

#include "nlp/morphology/compound_splitting/testing/compound_model_writer.h"
#include "util/fuzzing/seed_files.h"

namespace {

// Prefixes the model with its byte length as four little-endian bytes, then appends the words. For
// example, a 300-byte model gives the prefix 2C 01 00 00.
std::string Seed(const std::string& model, const std::string& text) {
  std::string seed;
  for (int shift = 0; shift < 32; shift += 8)
    seed.push_back(static_cast<char>(model.size() >> shift));
  return seed + model + text;
}

bool WriteSeeds(const std::string& dir) {
  using nlp::fixtures::MakeCompoundVocabulary;
  // Counts run from 0 up to 16777215, the largest value that fits the 24-bit count field that
  // CompoundVocabularyEntry checks.
  nlp::CompoundVocabulary toy = MakeCompoundVocabulary(
      5, 3, 20, {{"haus", 100}, {"t\xC3\xBCr", 100}, {"arbeit", 7}, {"zeit", 0}, {"amt", 16777215}},
      {"rathaus"});
  nlp::CompoundMorphemes* m = toy.mutable_morphemes();
  for (const char* s : {"s", "es", "n"}) m->add_linking_morphemes(s);
  m->add_head_suffixes("er");
  // Entries with a second half, with an empty second half, and without a slash cover the slash
  // forms the entry splitters handle; an empty stemmer ending is added as well.
  m->add_substitutions("en/e");
  m->add_substitutions("n");
  m->add_stemmer_suffixes("en");
  m->add_stemmer_endings("");
  m->add_stemmer_endings("e");
  m->add_separable_prefixes("ge/GE");
  m->add_separable_suffixes("zu/");
  m->add_separable_suffixes("weg");
  toy.mutable_weights()->set_suffix_cost(0.5f);
  toy.mutable_weights()->set_substitution_cost(2.0f);

  nlp::CompoundVocabulary german =
      nlp::fixtures::MakeGermanVocabulary({"bund", "verfassung", "gericht", "haus", "t\xC3\xBCr",
                                           "kind", "garten", "donau", "dampf", "schiff", "fahrt"},
                                          1000);
  // Edge values: language 0 and a negative minimum part length. Its text includes an 80-letter
  // run, beyond the 60 maximum.
  nlp::CompoundVocabulary tiny = MakeCompoundVocabulary(0, -1, 60, {{"a", 1}, {"b", 2}});

  // The texts mix case, doubled spaces and a tab, and include invalid UTF-8 bytes and a
  // two-vocabulary model. The last seed reuses the truncated bytes that the vocabulary test
  // expects to fail parsing.
  const std::vector<std::pair<std::string, std::string>> seeds = {
      {nlp::fixtures::WriteCompoundModel({toy}),
       "Haust\xC3\xBCr  gehaustürzu\tArbeitszeit RATHAUS hauser ladenweg x"},
      {nlp::fixtures::WriteCompoundModel({german}),
       "Bundesverfassungsgericht Kindergarten Donaudampfschifffahrt"},
      {nlp::fixtures::WriteCompoundModel({tiny, toy}), "abab \xFF\xC3 " + std::string(80, 'a')},
      {std::string("\x0A\x05\x08", 3), "haus"},
  };
  bool ok = true;
  // Every seed is attempted; a single failed write makes the result false.
  for (size_t i = 0; i < seeds.size(); ++i) {
    ok &= util::fuzzing::WriteSeed(dir, "seed_" + std::to_string(i),
                                   Seed(seeds[i].first, seeds[i].second));
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  return util::fuzzing::SeedWriterMain(argc, argv, &WriteSeeds);
}
