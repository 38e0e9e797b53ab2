#include "translating/native_app/dictionary/testing/demo_dictionaries.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

#include "absl/strings/numbers.h"
#include "absl/strings/str_split.h"
#include "absl/strings/strip.h"
#include "base/file/file_helpers.h"
#include "base/logging.h"
#include "tools/lm_builder/lm_builder.h"
#include "i18n/languages/internal/languages.h"
#include "nlp/lexmora/vesk/decoder/decoder_options.pb.h"
#include "nlp/lexmora/vesk/nmt_decoder/nmt_decoder_options.pb.h"
#include "translating/native_app/dictionary/container_format.h"
#include "translating/native_app/dictionary/dict_file.h"
#include "translating/native_app/dictionary/language_codes.h"
#include "translating/native_app/dictionary/testing/segment_payload_writer.h"

namespace translating::native_app::mergeddict::fixtures {
namespace {

ExtraSegment Extra(uint16_t type, const std::string& payload) {
  ExtraSegment e;
  e.spec.type = type;
  e.spec.payload = payload;
  return e;
}

bool ReadAll(const std::string& path, std::string* bytes, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot read " + path;
    return false;
  }
  bytes->assign(std::istreambuf_iterator<char>(in), {});
  return true;
}

bool SetNmtOption(absl::string_view name, absl::string_view value, nlp::NMTDecoderOptions* o) {
  int32_t i = 0;
  float f = 0;
  const bool is_int = absl::SimpleAtoi(value, &i);
  const bool is_float = absl::SimpleAtof(value, &f);
  if (name == "num_lstms" && is_int) o->set_num_lstms(i);
  else if (name == "num_nodes" && is_int) o->set_num_nodes(i);
  else if (name == "src_vocab_size" && is_int) o->set_src_vocab_size(i);
  else if (name == "trg_vocab_size" && is_int) o->set_trg_vocab_size(i);
  else if (name == "max_length_factor" && is_float) o->set_max_length_factor(f);
  else if (name == "num_buckets" && is_int) o->set_num_buckets(i);
  else if (name == "min_length" && is_int) o->set_min_length(i);
  else if (name == "log_length_factor" && is_float) o->set_log_length_factor(f);
  else if (name == "batch_size" && is_int) o->set_batch_size(i);
  else return false;
  return true;
}

// Spanish sentences the target language model is built from: each word and
// each pair of neighbours (with the sentence ends) is an n-gram.
constexpr const char* kSpanishCorpus[] = {
    "hola mundo", "buenos dias", "el gato come .", "el perro bebe agua .",
    "el hombre lee un libro", "el gato bebe agua", "el perro come", "el hombre come",
    "un libro grande", "el perro grande", "una casa grande"};

constexpr const char* kEnglishCorpus[] = {
    "hello world", "good morning", "the cat eats .", "the dog drinks water .",
    "the man reads a book", "the cat drinks water", "the dog eats", "the man eats",
    "a big book", "the big dog", "a big house"};

constexpr const char* kGermanCorpus[] = {
    "hallo welt", "guten morgen", "die katze frisst .", "der hund trinkt wasser .",
    "der mann liest ein buch", "die katze trinkt wasser", "der hund frisst",
    "der mann isst", "ein grosses buch", "der grosse hund", "ein grosses haus"};

template <size_t N>
ExtraSegment LanguageModel(const char* const (&corpus)[N]) {
  std::map<std::vector<std::string>, float> ngrams;
  for (const char* sentence : corpus) {
    std::vector<std::string> words = absl::StrSplit(sentence, ' ');
    words.insert(words.begin(), "<s>");
    words.push_back("</s>");
    for (size_t i = 0; i < words.size(); ++i) {
      ngrams[{words[i]}] = 2.0f;
      if (i > 0) ngrams[{words[i - 1], words[i]}] = 0.3f;
    }
  }
  std::vector<lm_builder::NgramEntry> entries;
  for (const auto& [words, cost] : ngrams) {
    lm_builder::NgramEntry e;
    e.words = words;
    e.cost = cost;
    e.backoff = words.size() == 1 ? 0.5f : 0.0f;
    entries.push_back(e);
  }
  lm_builder::LmBuildOptions options;
  options.padding_factor = 8;
  std::string data;
  lm_builder::LmBuildReport report;
  CHECK(lm_builder::BuildFromWords(entries, options, &data, &report));
  ExtraSegment extra = Extra(kTargetLangModelLangA, data);
  extra.spec.minor = 1;
  extra.target_side = true;
  return extra;
}

// Options of the three modes, the same in each: phrase and language-model
// costs, jumps of up to two words, "upp:lc" preprocessing.
ExtraSegment DemoDecoderOptions(int src_lang, int trg_lang) {
  vesk::DecoderOptions proto;
  proto.set_src_lang(src_lang);
  proto.set_trg_lang(trg_lang);
  for (auto mode : {vesk::DecoderModeOptions::CAMERA, vesk::DecoderModeOptions::TEXT,
                    vesk::DecoderModeOptions::SPEECH}) {
    vesk::DecoderModeOptions* m = proto.add_mode_options();
    m->set_mode(mode);
    // Both features are costs: negative weights prefer the cheaper path.
    m->set_pt_weight(-1.0f);
    for (float w : {-1.0f, -1.0f, -40.0f}) m->add_lm_weight(w);
    m->set_lm_order(2);
    m->set_jump_width(2);
    m->set_beamsize_cardinality(5);
    m->set_beamsize_coverage(5);
    m->set_preproc_todo("upp:lc");
  }
  return Extra(kSegDecoderOptionsLangA, CountedBlob(proto.SerializeAsString()));
}

}  // namespace

StateDictionaryOptions PhraseDemoDictionary() {
  StateDictionaryOptions options;
  options.translations = {
      {"hello", "hola"}, {"world", "mundo"}, {"good", "buenos"}, {"morning", "dias"},
      {"the", "el"},     {"cat", "gato"},    {"dog", "perro"},   {"eats", "come"},
      {"drinks", "bebe"}, {"water", "agua"}, {"man", "hombre"},  {"reads", "lee"},
      {"a", "un"},       {"book", "libro"},  {"big", "grande"},  {"house", "casa"}};
  options.extra = {DemoDecoderOptions(i18n::languages::ENGLISH, i18n::languages::SPANISH),
                   LanguageModel(kSpanishCorpus)};
  return options;
}

StateDictionaryOptions RevisedPhraseDemoDictionary() {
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

bool NeuralDemoDictionary(const std::string& model_dir, StateDictionaryOptions* options,
                          std::string* error) {
  std::string graph, src_vocab, trg_vocab, wpm, text;
  if (!ReadAll(model_dir + "/model.img", &graph, error) ||
      !ReadAll(model_dir + "/src_vocab.txt", &src_vocab, error) ||
      !ReadAll(model_dir + "/trg_vocab.txt", &trg_vocab, error) ||
      !ReadAll(model_dir + "/src_wordpiece_model.pb", &wpm, error) ||
      !ReadAll(model_dir + "/options.txt", &text, error)) {
    return false;
  }
  nlp::NMTDecoderOptions nmt;
  nmt.set_src_lang(i18n::languages::ENGLISH);
  nmt.set_preproc_todo("upp_noseg:lc:wpm");
  for (absl::string_view line : absl::StrSplit(text, '\n', absl::SkipEmpty())) {
    std::vector<absl::string_view> kv = absl::StrSplit(line, absl::MaxSplits(':', 1));
    if (kv.size() != 2 ||
        !SetNmtOption(absl::StripAsciiWhitespace(kv[0]), absl::StripAsciiWhitespace(kv[1]), &nmt)) {
      *error = "bad option line: " + std::string(line);
      return false;
    }
  }
  *options = PhraseDemoDictionary();
  options->extra.push_back(Extra(kSegSrcWPMModelLangA, SizedPayload(wpm)));
  options->extra.push_back(Extra(kSegSrcWPMVocabLangA, SizedPayload(src_vocab)));
  options->extra.push_back(Extra(kSegTrgWPMVocabLangA, SizedPayload(trg_vocab)));
  options->extra.push_back(Extra(kSegNMTDecOptionsLangA, SizedPayload(nmt.SerializeAsString())));
  options->extra.push_back(Extra(kSegNMTGraphLangA, SizedPayload(graph)));
  return true;
}

bool WriteStateDictionary(const std::string& dir, const StateDictionaryOptions& options,
                          std::string* error) {
  const StateDictionary dict = BuildStateDictionary(options);
  const std::string lower = std::min(options.src, options.trg);
  const std::string higher = std::max(options.src, options.trg);
  const int kinds[] = {kBothFile, kFromSourceFile, kUpdateFile};
  const std::string files[] = {dict.both, dict.from, dict.update};
  for (int i = 0; i < 3; ++i) {
    const std::string path = JoinPath(dir, DictFileName(kinds[i], lower, higher, options.src, "25"));
    if (!file::WriteFile(path, files[i].data(), files[i].size())) {
      *error = "cannot write " + path;
      return false;
    }
  }
  return true;
}

}  // namespace translating::native_app::mergeddict::fixtures
