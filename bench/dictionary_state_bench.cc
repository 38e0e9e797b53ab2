// Loading a dictionary of realistic size through the translator (files
// read, validated and the state built, OCR cache present) against reading
// and checksumming the same files once; heap in use after the load
// against the files' size; sentences per second on the phrase-based road.
// The engines are the test stand-ins, so the figures measure the state and
// the roads around them.
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/file/file_helpers.h"
#include "benchmark/benchmark.h"
#include "i18n/languages/language_enum.h"
#include "nlp/lexmora/vesk/decoder/decoder_options.pb.h"
#include "translate/native/translate_api.h"
#include "translating/native_app/dictionary/container_format.h"
#include "translating/native_app/dictionary/dict_file.h"
#include "translating/native_app/dictionary/language_codes.h"
#include "translating/native_app/dictionary/testing/fake_engines.h"
#include "translating/native_app/dictionary/testing/segment_payload_writer.h"
#include "translating/native_app/dictionary/testing/state_dictionary.h"

namespace {

namespace md = translating::native_app::mergeddict;
using translating::offline::service::DictSpec;
using translating::offline::service::TranslateRequest;
using translating::offline::service::Translator;

constexpr int kWords = 300000;

std::string Word(int i, const char* prefix) {
  std::string w = prefix;
  for (int k = 0; k < 4; ++k) {
    w.push_back(static_cast<char>('a' + i % 26));
    i /= 26;
  }
  return w;
}

struct Fixture {
  std::string dir;
  std::vector<std::string> paths;
  DictSpec spec;
  uint64_t total_size = 0;

  Fixture() {
    md::RegisterTranslationEngines(md::fixtures::FakeEngines());
    char tmpl[] = "/tmp/dictionary_state_bench.XXXXXX";
    dir = mkdtemp(tmpl);
    md::fixtures::StateDictionaryOptions options;
    options.translations.clear();
    std::vector<std::string> targets;
    for (int i = 0; i < kWords; ++i) {
      options.translations.emplace_back(Word(i, "s"), Word(i, "t"));
      targets.push_back(Word(i, "t"));
    }
    vesk::DecoderOptions decoder;
    decoder.set_src_lang(i18n::languages::ENGLISH);
    decoder.set_trg_lang(i18n::languages::SPANISH);
    auto* text = decoder.add_mode_options();
    text->set_mode(vesk::DecoderModeOptions::TEXT);
    text->set_preproc_todo("upp_noseg:lc");
    md::fixtures::ExtraSegment options_segment;
    options_segment.spec.type = md::kSegDecoderOptionsLangA;
    options_segment.spec.payload = md::fixtures::CountedBlob(decoder.SerializeAsString());
    options.extra = {md::fixtures::TargetLanguageModel(targets), options_segment};
    const md::fixtures::StateDictionary dict = md::fixtures::BuildStateDictionary(options);
    const int kinds[] = {md::kBothFile, md::kFromSourceFile, md::kUpdateFile};
    const std::string files[] = {dict.both, dict.from, dict.update};
    for (int i = 0; i < 3; ++i) {
      paths.push_back(md::JoinPath(dir, md::DictFileName(kinds[i], "en", "es", "en", "25")));
      file::WriteFile(paths.back(), files[i].data(), files[i].size());
    }
    spec.set_source_language("en");
    spec.set_target_language("es");
    spec.set_version("25");
    spec.set_dictionary_dir(dir);
    spec.set_cache_dir(dir);
    Translator first;  // writes the OCR cache
    first.Load(spec);
    paths.push_back(md::JoinPath(dir, md::DictFileName(md::kOcrCacheLowerFile, "en", "es", "en", "25")));
    for (const std::string& p : paths) {
      struct stat st;
      if (stat(p.c_str(), &st) == 0) total_size += st.st_size;
    }
  }
};

Fixture& GetFixture() {
  static Fixture* fixture = new Fixture;
  return *fixture;
}

// Heap bytes in use (the files are read into the heap, so this counts the
// buffers and everything built from them, and nothing freed before):
// chunks in the arenas plus the large blocks glibc maps on their own
// (hblkhd), where file-sized buffers go.
uint64_t HeapBytesInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

void BM_ReadAndChecksumFiles(benchmark::State& state) {
  Fixture& fixture = GetFixture();
  for (auto _ : state) {
    uint32_t sum = 0;
    for (const std::string& p : fixture.paths) {
      std::vector<char> data;
      file::ReadFileToBuffer(p, &data);
      sum ^= md::WordSum(reinterpret_cast<const uint8_t*>(data.data()), data.size());
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["file_bytes"] = static_cast<double>(fixture.total_size);
}
BENCHMARK(BM_ReadAndChecksumFiles)->Unit(benchmark::kMillisecond);

void BM_LoadTranslator(benchmark::State& state) {
  Fixture& fixture = GetFixture();
  double growth = 0;
  for (auto _ : state) {
    const uint64_t before = HeapBytesInUse();
    auto translator = std::make_unique<Translator>();
    if (translator->Load(fixture.spec) != 0) state.SkipWithError("load failed");
    growth = static_cast<double>(HeapBytesInUse() - before);
    // Freeing the translator is nativeDestroy's work, not the load's.
    state.PauseTiming();
    translator.reset();
    state.ResumeTiming();
  }
  state.counters["heap_after_load_bytes"] = growth;
  state.counters["heap_per_file_byte"] = growth / fixture.total_size;
}
BENCHMARK(BM_LoadTranslator)->Unit(benchmark::kMillisecond);

void BM_PhraseBasedSentences(benchmark::State& state) {
  Fixture& fixture = GetFixture();
  Translator translator;
  translator.Load(fixture.spec);
  TranslateRequest request;
  std::string text;
  for (int i = 0; i < 12; ++i) text += Word(i * 977 % kWords, "s") + " ";
  request.set_text(text);
  for (auto _ : state) benchmark::DoNotOptimize(translator.Translate(request));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PhraseBasedSentences);

}  // namespace
