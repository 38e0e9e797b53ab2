// Throughput of the string hashes on keys of typical and long lengths.
#include <string>

#include "benchmark/benchmark.h"
#include "util/hash/string_hash.h"

namespace {

// Fills n bytes with letters that step by 7 through the alphabet, modulo 26, so every run uses the
// same keys. For n = 3 the key is "aho", and the fifth byte wraps around to 'c'.
std::string MakeKey(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (i * 7) % 26);
  return s;
}

void BM_Hash32String(benchmark::State& state) {
  const std::string key = MakeKey(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(Hash32String(key.data(), key.size()));
  }
  // Bytes processed are the key length times the iterations, which makes throughput comparable
  // across key sizes.
  state.SetBytesProcessed(state.iterations() * key.size());
}

void BM_Hash32StringWithSeed(benchmark::State& state) {
  const std::string key = MakeKey(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        Hash32StringWithSeed(key.data(), key.size(), 314159265));
  }
  state.SetBytesProcessed(state.iterations() * key.size());
}

void BM_Fingerprint64(benchmark::State& state) {
  const std::string key = MakeKey(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(Fingerprint64(key));
  state.SetBytesProcessed(state.iterations() * key.size());
}

void BM_Hash64StringWithSeed(benchmark::State& state) {
  const std::string key = MakeKey(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(Hash64StringWithSeed(key, 0x2b992ddfa23249d6ull));
  }
  state.SetBytesProcessed(state.iterations() * key.size());
}

// Appended to each registration below, so every hash runs on keys of 3, 8, 13, 24, 64 and 4096
// bytes.
#define LV_HASH_SIZES ->Arg(3)->Arg(8)->Arg(13)->Arg(24)->Arg(64)->Arg(4096)
BENCHMARK(BM_Hash32String) LV_HASH_SIZES;
BENCHMARK(BM_Hash32StringWithSeed) LV_HASH_SIZES;
BENCHMARK(BM_Fingerprint64) LV_HASH_SIZES;
BENCHMARK(BM_Hash64StringWithSeed) LV_HASH_SIZES;

}  // namespace
