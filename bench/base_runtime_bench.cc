// Lookup costs the base runtime promises: a cached per-thread slot, a
// lock-free registry lookup and a character-property membership test.
#include <string>

#include "benchmark/benchmark.h"
#include "base/per_thread.h"
#include "i18n/utf8/char_properties.h"
#include "util/registration/registerer.h"

namespace {

// Writing through the slot once before the loop means each timed Get is for a key whose slot this
// thread has already used.
void BM_PerThreadGetCached(benchmark::State& state) {
  static int32_t key = 0;
  PerThread::RegisterKey(&key, nullptr);
  *PerThread::Get(key) = &key;
  for (auto _ : state) benchmark::DoNotOptimize(PerThread::Get(key));
}
BENCHMARK(BM_PerThreadGetCached);

void BM_RegistryAliasLookup(benchmark::State& state) {
  for (auto _ : state) {
    // Each iteration pays for both lookups, the alias to its target and the target to its factory.
    const std::string& target = Registerer<CharPropertyWrapper>::GetAliasTarget("punctuation");
    benchmark::DoNotOptimize(Registerer<CharPropertyWrapper>::GetFactory(target));
  }
}
BENCHMARK(BM_RegistryAliasLookup);

void BM_CharPropertyHoldsFor(benchmark::State& state) {
  const CharProperty* property = CharProperty::Lookup("punctuation_or_symbol");
  const char* texts[] = {"!", "a", "\u20AC", "\u4E2D", "\xF0\x9F\x98\x80"};
  int i = 0;
  for (auto _ : state) {
    // The index cycles through the five texts, single-byte and multi-byte characters alike, so the
    // timing mixes both kinds.
    const char* text = texts[i++ % 5];
    benchmark::DoNotOptimize(property->HoldsFor(text, 4));
  }
}
BENCHMARK(BM_CharPropertyHoldsFor);

}  // namespace
