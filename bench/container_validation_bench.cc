// Speed of dictionary container validation: the word sum alone and the five
// validation steps over a dictionary of many large segments (every byte is
// summed twice, once for the file and once for its segment).
#include <string>
#include <vector>

#include "benchmark/benchmark.h"
#include "translating/native_app/dictionary/container_format.h"
#include "translating/native_app/dictionary/container_validation.h"
#include "translating/native_app/dictionary/testing/container_writer.h"

namespace translating::native_app::mergeddict {
namespace {

void BM_WordSum(benchmark::State& state) {
  const std::string data(state.range(0), '\x5a');
  const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
  for (auto _ : state) benchmark::DoNotOptimize(WordSum(bytes, data.size()));
  state.SetBytesProcessed(state.iterations() * data.size());
}
BENCHMARK(BM_WordSum)->Arg(1 << 20)->Arg(16 << 20);

void BM_ValidateContainers(benchmark::State& state) {
  fixtures::ContainerWriter writer("en", "es");
  const int segments = 90;
  for (int i = 0; i < segments; ++i) {
    fixtures::SegmentSpec spec;
    spec.type = kSharedWordsLangA;
    spec.payload = std::string(state.range(0), static_cast<char>(i));
    writer.AddSegment(spec);
  }
  const std::string file = writer.Finish();
  const std::vector<DictBuffer> files = {
      {reinterpret_cast<const uint8_t*>(file.data()), static_cast<uint32_t>(file.size())}};
  std::vector<SegmentEntry> table;
  for (auto _ : state) benchmark::DoNotOptimize(ValidateContainers(files, &table));
  state.SetBytesProcessed(state.iterations() * file.size());
}
BENCHMARK(BM_ValidateContainers)->Arg(64 << 10)->Arg(1 << 20);

}  // namespace
}  // namespace translating::native_app::mergeddict
