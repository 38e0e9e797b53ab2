// Fuzz entry point: caller text through the translator as the JNI library
// runs it. Writer-made phrase-based dictionaries (English to Spanish, and
// Spanish to English and English to German for translation through
// English) are written once into a private directory and loaded by
// InitTranslator from the caller's strings; every input is then translated.
// (The neural road costs a fifth of a second a sentence under the fuzzer's
// instrumentation; its inputs are fuzzed by nmt_model_fuzzer and
// state_fuzzer.)
//
// Input: a flags byte, then the rest. Bit 0 picks the road: direct (en to
// es) or through English (es to de). Bit 1 takes the caller's own language
// codes: the rest starts with the source and target codes, each ended by a
// NUL, and a new translator is loaded from them (on the road of bit 0),
// translated with and freed. Bits 2-4 are the request's options: split
// sentences, transliteration, lexicon. The rest is the text.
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
  std::unique_ptr<service::Translator> translators[2];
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
    std::string error;
    for (const char* sub : {"phrase", "esen", "ende", "cache"}) {
      std::filesystem::create_directory(r->dir + "/" + sub);
    }
    CHECK(fx::WriteStateDictionary(r->dir + "/phrase", fx::PhraseDemoDictionary(), &error))
        << error;
    CHECK(fx::WriteStateDictionary(r->dir + "/esen", fx::SpanishEnglishDemoDictionary(), &error))
        << error;
    CHECK(fx::WriteStateDictionary(r->dir + "/ende", fx::EnglishGermanDemoDictionary(), &error))
        << error;
    CHECK_EQ(service::InitTranslator(&r->translators[0], Strings(*r, "en", "es", "phrase", "")), 0);
    CHECK_EQ(service::InitTranslator(&r->translators[1], Strings(*r, "es", "de", "esen", "ende")),
             0);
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
  const bool pivot = flags & 1;
  if (!(flags & 2)) {
    request.set_text(std::string(rest));
    road.translators[pivot]->Translate(request);
    return 0;
  }
  std::string codes[2];
  for (std::string& code : codes) {
    const size_t nul = rest.find('\0');
    code = std::string(rest.substr(0, nul));
    rest = nul == absl::string_view::npos ? absl::string_view() : rest.substr(nul + 1);
  }
  std::unique_ptr<service::Translator> translator;
  if (service::InitTranslator(
          &translator,
          Strings(road, codes[0], codes[1], pivot ? "esen" : "phrase", pivot ? "ende" : "")) == 0) {
    service::TranslateText(translator.get(), std::string(rest));
  }
  return 0;
}
