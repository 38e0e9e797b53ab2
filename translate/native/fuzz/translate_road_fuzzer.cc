// Fuzz entry point: caller text through the translator as the JNI library
// runs it. Writer-made dictionaries (English to Spanish phrase-based and
// neural, Spanish to English and English to German for translation through
// English) are written once into a private directory and loaded by
// InitTranslator from the caller's strings; every input is then translated.
//
// Input: a flags byte, then the rest. Bits 0-1 pick the road: 0 direct
// phrase-based, 1 through English (es to de), 2 neural, 3 the caller's own
// language codes: the rest starts with the source and target codes, each
// ended by a NUL, and a new translator is loaded from them (bit 5: with the
// pivot's second directory), translated with and freed. Bits 2-4 are the
// request's options: split sentences, transliteration, lexicon. The rest
// is the text.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "absl/strings/string_view.h"
#include "base/logging.h"
#include "translate/native/translate_api.h"
#include "translating/native_app/dictionary/testing/demo_dictionaries.h"

namespace {

namespace fx = translating::native_app::mergeddict::fixtures;
namespace service = translating::offline::service;

struct Road {
  std::string dir;
  std::unique_ptr<service::Translator> translators[3];
};

service::TranslatorStrings Strings(const Road& road, const std::string& src, const std::string& trg,
                                   const std::string& dict, const std::string& secondary) {
  service::TranslatorStrings s;
  s.source_language = src;
  s.target_language = trg;
  s.dictionary_dir = road.dir + "/" + dict;
  if (!secondary.empty()) s.secondary_dictionary_dir = road.dir + "/" + secondary;
  s.cache_dir = road.dir + "/cache";
  return s;
}

const Road& TheRoad() {
  static const Road* const road = [] {
    auto* r = new Road;
    char tmpl[] = "/tmp/translate_road_fuzzer.XXXXXX";
    CHECK(mkdtemp(tmpl) != nullptr);
    r->dir = tmpl;
    atexit([] { std::filesystem::remove_all(TheRoad().dir); });
    fx::StateDictionaryOptions neural;
    std::string error;
    CHECK(fx::NeuralDemoDictionary(
        std::string(LV_SOURCE_ROOT) + "/nlp/lexmora/vesk/nmt_decoder/data/en_es_small", &neural,
        &error))
        << error;
    for (const char* sub : {"phrase", "neural", "esen", "ende", "cache"}) {
      std::filesystem::create_directory(r->dir + "/" + sub);
    }
    CHECK(fx::WriteStateDictionary(r->dir + "/phrase", fx::PhraseDemoDictionary(), &error))
        << error;
    CHECK(fx::WriteStateDictionary(r->dir + "/neural", neural, &error)) << error;
    CHECK(fx::WriteStateDictionary(r->dir + "/esen", fx::SpanishEnglishDemoDictionary(), &error))
        << error;
    CHECK(fx::WriteStateDictionary(r->dir + "/ende", fx::EnglishGermanDemoDictionary(), &error))
        << error;
    CHECK_EQ(service::InitTranslator(&r->translators[0], Strings(*r, "en", "es", "phrase", "")), 0);
    CHECK_EQ(service::InitTranslator(&r->translators[1], Strings(*r, "es", "de", "esen", "ende")),
             0);
    CHECK_EQ(service::InitTranslator(&r->translators[2], Strings(*r, "en", "es", "neural", "")), 0);
    return r;
  }();
  return *road;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Road& road = TheRoad();
  if (size == 0) return 0;
  const uint8_t flags = data[0];
  absl::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  service::TranslateRequest request;
  request.set_split_sentences(flags & 4);
  request.set_want_transliteration(flags & 8);
  request.set_want_lexicon(flags & 16);
  const int choice = flags & 3;
  if (choice < 3) {
    request.set_text(std::string(rest));
    road.translators[choice]->Translate(request);
    return 0;
  }
  std::string codes[2];
  for (std::string& code : codes) {
    const size_t nul = rest.find('\0');
    code = std::string(rest.substr(0, nul));
    rest = nul == absl::string_view::npos ? absl::string_view() : rest.substr(nul + 1);
  }
  std::unique_ptr<service::Translator> translator;
  const bool pivot = flags & 32;
  if (service::InitTranslator(
          &translator,
          Strings(road, codes[0], codes[1], pivot ? "esen" : "phrase", pivot ? "ende" : "")) == 0) {
    service::TranslateText(translator.get(), std::string(rest));
  }
  return 0;
}
