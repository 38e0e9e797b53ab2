// Sentences per second through the translator with the library's own
// engines, on the writer-made English-to-Spanish dictionaries: the
// phrase-based road (16-word table, bigram language model) and the neural
// road (the small trained model). Each iteration translates one request of
// six sentences; items are sentences.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "benchmark/benchmark.h"
#include "translate/native/translate_api.h"
#include "translating/native_app/dictionary/testing/demo_dictionaries.h"

namespace {

namespace md = translating::native_app::mergeddict;
using translating::offline::service::DictSpec;
using translating::offline::service::TranslateRequest;
using translating::offline::service::Translator;

// The number of sentences in each request text below. Items processed are counted from this
// constant, not from the text, so both texts must keep six sentences.
constexpr int kSentences = 6;

struct Fixture {
  std::string dir;
  DictSpec phrase, neural;

  // Builds both dictionaries in a new directory from mkdtemp, which replaces the template's XXXXXX
  // in place. Phrase, neural and a shared cache subdirectory are created with owner-only
  // permissions.
  Fixture() {
    char tmpl[] = "/tmp/real_engines_bench.XXXXXX";
    dir = mkdtemp(tmpl);
    for (const char* sub : {"/phrase", "/neural", "/cache"}) mkdir((dir + sub).c_str(), 0700);
    std::string error;
    md::fixtures::StateDictionaryOptions neural_options;
    // The steps run in order: write the phrase dictionary, read the neural options from the small
    // model in the source tree, then write the neural dictionary from those options. The first
    // failure ends the chain and aborts the process, since no benchmark can run without both.
    if (!md::fixtures::WriteStateDictionary(dir + "/phrase", md::fixtures::PhraseDemoDictionary(),
                                            &error) ||
        !md::fixtures::NeuralDemoDictionary(
            std::string(LV_SOURCE_ROOT) + "/nlp/lexmora/vesk/nmt_decoder/data/en_es_small",
            &neural_options, &error) ||
        !md::fixtures::WriteStateDictionary(dir + "/neural", neural_options, &error)) {
      std::abort();
    }
    phrase = Spec(dir + "/phrase");
    neural = Spec(dir + "/neural");
  }
  ~Fixture() { (void)system(("rm -rf " + dir).c_str()); }
  // The two specs differ only in their dictionary directory; they share the language pair, the
  // version string and the cache directory.
  DictSpec Spec(const std::string& path) const {
    DictSpec spec;
    spec.set_source_language("en");
    spec.set_target_language("es");
    spec.set_version("25");
    spec.set_dictionary_dir(path);
    spec.set_cache_dir(dir + "/cache");
    return spec;
  }
};

Fixture& GetFixture() {
  static Fixture* fixture = new Fixture;
  return *fixture;
}

// The translator is built and loaded outside the timed loop, so only Translate is measured, on the
// same request every iteration. A nonzero Load result marks the benchmark as failed.
void Run(benchmark::State& state, const DictSpec& spec, const std::string& text) {
  Translator translator;
  if (translator.Load(spec) != 0) {
    state.SkipWithError("load failed");
    return;
  }
  TranslateRequest request;
  request.set_text(text);
  for (auto _ : state) benchmark::DoNotOptimize(translator.Translate(request));
  state.SetItemsProcessed(state.iterations() * kSentences);
}

void BM_PhraseBasedRoadSentences(benchmark::State& state) {
  Run(state, GetFixture().phrase,
      "Hello world. The cat eats. The man reads a book. The dog drinks water. The big dog "
      "eats. A good book.");
}
BENCHMARK(BM_PhraseBasedRoadSentences);

void BM_NeuralRoadSentences(benchmark::State& state) {
  Run(state, GetFixture().neural,
      "We want nineteen houses. They want the blue books. The car is big. I need sixteen "
      "dogs. The cities are small. Nine hundred forty three.");
}
BENCHMARK(BM_NeuralRoadSentences);

}  // namespace
