/*
 * Builds the dictionary options of the demo fixtures: each one pairs source words with target
 * words and adds two extra segments, the decoder options and a language model built from a small
 * target-language corpus. LanguageModel gives every unigram cost 2.0 with backoff 0.5 and every
 * bigram cost 0.3 with backoff 0, counting the sentence markers as words. PhraseDemoDictionary is
 * the base that RevisedPhraseDemoDictionary and NeuralDemoDictionary copy and extend.
 * WriteStateDictionary turns options into files through BuildStateDictionary and the dictionary
 * builder.
 */
#include "translating/native_app/dictionary/testing/demo_dictionaries.h"

#include <algorithm>
#include <map>
#include <vector>

#include "absl/strings/str_split.h"
#include "base/logging.h"
#include "tools/dict_builder/dictionary_builder.h"
#include "tools/dict_builder/neural_model_files.h"
#include "nlp/prodlm/testing/lm_builder.h"
#include "i18n/languages/internal/languages.h"
#include "translating/native_app/dictionary/container_format.h"
#include "translating/native_app/dictionary/testing/segment_payload_writer.h"

namespace translating::native_app::mergeddict::fixtures {
namespace {

// Only type and payload are set; version, numbering and side keep their defaults unless the caller
// changes them, as LanguageModel does with the minor version and target_side.
ExtraSegment Extra(uint16_t type, const std::string& payload) {
  ExtraSegment e;
  e.spec.type = type;
  e.spec.payload = payload;
  return e;
}

// Spanish sentences the target language model is built from: each word and
// each pair of neighbours (with the sentence ends) is an n-gram.
constexpr const char* kSpanishCorpus[] = {
    "hola mundo", "buenos dias", "el gato come .", "el perro bebe agua .",
    "el hombre lee un libro", "el gato bebe agua", "el perro come", "el hombre come",
    "un libro grande", "el perro grande", "una casa grande"};

// Target corpus of SpanishEnglishDemoDictionary, built the same way as the Spanish one.
constexpr const char* kEnglishCorpus[] = {
    "hello world", "good morning", "the cat eats .", "the dog drinks water .",
    "the man reads a book", "the cat drinks water", "the dog eats", "the man eats",
    "a big book", "the big dog", "a big house"};

// Target corpus of EnglishGermanDemoDictionary.
constexpr const char* kGermanCorpus[] = {
    "hallo welt", "guten morgen", "die katze frisst .", "der hund trinkt wasser .",
    "der mann liest ein buch", "die katze trinkt wasser", "der hund frisst",
    "der mann isst", "ein grosses buch", "der grosse hund", "ein grosses haus"};

template <size_t N>
ExtraSegment LanguageModel(const char* const (&corpus)[N]) {
  // Keyed by the word sequence, so an n-gram seen in several sentences is stored once; every
  // occurrence sets the same cost, so the dedup changes no value. The map's order also fixes the
  // order of the entries handed to the builder.
  std::map<std::vector<std::string>, float> ngrams;
  for (const char* sentence : corpus) {
    std::vector<std::string> words = absl::StrSplit(sentence, ' ');
    // The markers add the sentence-edge bigrams: "hola mundo" gives the unigrams <s>, hola, mundo,
    // </s> and the bigrams (<s> hola), (hola mundo), (mundo </s>).
    words.insert(words.begin(), "<s>");
    words.push_back("</s>");
    for (size_t i = 0; i < words.size(); ++i) {
      ngrams[{words[i]}] = 2.0f;
      if (i > 0) ngrams[{words[i - 1], words[i]}] = 0.3f;
    }
  }
  std::vector<nlp::fixtures::NgramEntry> entries;
  for (const auto& [words, cost] : ngrams) {
    nlp::fixtures::NgramEntry e;
    e.words = words;
    e.cost = cost;
    // Only unigrams carry a backoff weight; bigrams are the highest order here.
    e.backoff = words.size() == 1 ? 0.5f : 0.0f;
    entries.push_back(e);
  }
  nlp::fixtures::LmBuildOptions options;
  options.padding_factor = 8;
  std::string data;
  nlp::fixtures::LmBuildReport report;
  // A builder failure aborts the test binary instead of returning an error to the caller.
  CHECK(nlp::fixtures::BuildFromWords(entries, options, &data, &report));
  ExtraSegment extra = Extra(kTargetLangModelLangA, data);
  extra.spec.minor = 1;
  // Marked as target-side, matching a model built from target-language sentences.
  extra.target_side = true;
  return extra;
}

// Options of the three modes as the dictionary builder writes them, with
// a bigram language model and "upp:lc" preprocessing.
ExtraSegment DemoDecoderOptions(i18n::languages::Language src_lang,
                                i18n::languages::Language trg_lang) {
  return Extra(kSegDecoderOptionsLangA,
               dict_builder::DecoderOptionsPayload(src_lang, trg_lang, 2, "upp:lc"));
}

}  // namespace

// English-to-Spanish; src and trg are not set here, so they keep the defaults of
// StateDictionaryOptions, unlike the two dictionaries below that set them.
StateDictionaryOptions PhraseDemoDictionary() {
  StateDictionaryOptions options;
  options.translations = {
      {"hello", "hola"}, {"world", "mundo"}, {"good", "buenos"}, {"morning", "dias"},
      {"the", "el"},     {"cat", "gato"},    {"dog", "perro"},   {"eats", "come"},
      {"drinks", "bebe"}, {"water", "agua"}, {"man", "hombre"},  {"reads", "lee"},
      {"a", "un"},       {"book", "libro"},  {"big", "grande"},  {"house", "casa"}};
  // Decoder options come first and the language model second; NeuralDemoDictionary appends its
  // segments after these two.
  options.extra = {DemoDecoderOptions(i18n::languages::ENGLISH, i18n::languages::SPANISH),
                   LanguageModel(kSpanishCorpus)};
  return options;
}

StateDictionaryOptions RevisedPhraseDemoDictionary() {
  // Starts from a full copy, so the sixteen pairs and both extra segments stay identical and only
  // the source list grows by one word.
  StateDictionaryOptions options = PhraseDemoDictionary();
  options.translations.push_back({"bird", "pajaro"});
  return options;
}

StateDictionaryOptions SpanishEnglishDemoDictionary() {
  StateDictionaryOptions options;
  options.src = "es";
  options.trg = "en";
  options.translations = {
      {"hola", "hello"}, {"mundo", "world"}, {"buenos", "good"}, {"dias", "morning"},
      {"el", "the"},     {"gato", "cat"},    {"perro", "dog"},   {"come", "eats"},
      {"bebe", "drinks"}, {"agua", "water"}, {"hombre", "man"},  {"lee", "reads"},
      {"un", "a"},       {"libro", "book"},  {"grande", "big"},  {"casa", "house"}};
  options.extra = {DemoDecoderOptions(i18n::languages::SPANISH, i18n::languages::ENGLISH),
                   LanguageModel(kEnglishCorpus)};
  return options;
}

StateDictionaryOptions EnglishGermanDemoDictionary() {
  StateDictionaryOptions options;
  options.src = "en";
  options.trg = "de";
  options.translations = {
      {"hello", "hallo"}, {"world", "welt"},  {"good", "guten"},   {"morning", "morgen"},
      {"the", "der"},     {"cat", "katze"},   {"dog", "hund"},     {"eats", "frisst"},
      {"drinks", "trinkt"}, {"water", "wasser"}, {"man", "mann"},  {"reads", "liest"},
      {"a", "ein"},       {"book", "buch"},   {"big", "grosse"},   {"house", "haus"}};
  options.extra = {DemoDecoderOptions(i18n::languages::ENGLISH, i18n::languages::GERMAN),
                   LanguageModel(kGermanCorpus)};
  return options;
}

// The directory is read with English as the source language; on failure the function returns
// before touching *options, leaving the caller's value as it was.
bool NeuralDemoDictionary(const std::string& model_dir, StateDictionaryOptions* options,
                          std::string* error) {
  dict_builder::NeuralModelFiles model;
  if (!dict_builder::ReadNeuralModelDir(model_dir, i18n::languages::ENGLISH, &model, error)) {
    return false;
  }
  *options = PhraseDemoDictionary();
  for (const SegmentSpec& spec : dict_builder::NeuralModelSegments(model)) {
    ExtraSegment extra;
    extra.spec = spec;
    options->extra.push_back(extra);
  }
  return true;
}

bool WriteStateDictionary(const std::string& dir, const StateDictionaryOptions& options,
                          std::string* error) {
  // The three built buffers are passed in the order both, from, update, with the language codes
  // taken from the options.
  const StateDictionary dict = BuildStateDictionary(options);
  return dict_builder::WriteDictionaryFiles(dir, options.src, options.trg,
                                            {dict.both, dict.from, dict.update}, error);
}

}  // namespace translating::native_app::mergeddict::fixtures
