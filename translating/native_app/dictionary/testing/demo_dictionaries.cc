#include "translating/native_app/dictionary/testing/demo_dictionaries.h"

#include <algorithm>
#include <map>
#include <vector>

#include "absl/strings/str_split.h"
#include "base/file/file_helpers.h"
#include "base/logging.h"
#include "tools/dict_builder/neural_model_files.h"
#include "tools/lm_builder/lm_builder.h"
#include "i18n/languages/internal/languages.h"
#include "nlp/lexmora/vesk/decoder/decoder_options.pb.h"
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

// Spanish sentences the target language model is built from: each word and
// each pair of neighbours (with the sentence ends) is an n-gram.
constexpr const char* kSpanishCorpus[] = {
    "hola mundo", "buenos dias", "el gato come .", "el perro bebe agua .",
    "el hombre lee un libro", "el gato bebe agua", "el perro come", "el hombre come",
    "un libro grande", "el perro grande", "una casa grande"};

ExtraSegment SpanishLanguageModel() {
  std::map<std::vector<std::string>, float> ngrams;
  for (const char* sentence : kSpanishCorpus) {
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

}  // namespace

StateDictionaryOptions PhraseDemoDictionary() {
  StateDictionaryOptions options;
  options.translations = {
      {"hello", "hola"}, {"world", "mundo"}, {"good", "buenos"}, {"morning", "dias"},
      {"the", "el"},     {"cat", "gato"},    {"dog", "perro"},   {"eats", "come"},
      {"drinks", "bebe"}, {"water", "agua"}, {"man", "hombre"},  {"reads", "lee"},
      {"a", "un"},       {"book", "libro"},  {"big", "grande"},  {"house", "casa"}};

  vesk::DecoderOptions proto;
  proto.set_src_lang(i18n::languages::ENGLISH);
  proto.set_trg_lang(i18n::languages::SPANISH);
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
  options.extra = {Extra(kSegDecoderOptionsLangA, CountedBlob(proto.SerializeAsString())),
                   SpanishLanguageModel()};
  return options;
}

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
