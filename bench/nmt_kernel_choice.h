// The kernel choice of the neural network benchmarks: each benchmark runs
// with argument 0 on the process's default kernel for the 8-bit products
// (the build's own, or gemmlowp's AVX2 one where the processor has it) and
// with argument 1 ("/portable") on gemmlowp's portable kernel, its baseline. A run
// on the build's kernel fails when that kernel is the portable one (the build
// then targets no instruction set gemmlowp has a kernel for).
#ifndef BENCH_NMT_KERNEL_CHOICE_H_
#define BENCH_NMT_KERNEL_CHOICE_H_

#include <string>

#include "benchmark/benchmark.h"
#include "nlp/lexmora/vesk/nmt_decoder/offline_inference_util.h"

namespace bench_nmt {

inline void BothKernels(benchmark::internal::Benchmark* b) {
  b->ArgName("portable")->Arg(0)->Arg(1);
}

// Selects the run's kernel and labels the run with its name; false (the run
// marked failed) when the build's own kernel is the portable one. The caller
// restores the build's kernel with RestoreKernel at the end of the run.
inline bool SelectKernel(benchmark::State& state) {
  using nlp::nmt::QuantizedKernel;
  const QuantizedKernel kernel =
      state.range(0) != 0 ? QuantizedKernel::kPortable : nlp::nmt::DefaultQuantizedKernel();
  const std::string name = nlp::nmt::QuantizedKernelName(kernel);
  if (kernel != QuantizedKernel::kPortable && name.rfind("reference", 0) == 0) {
    state.SkipWithError("the build's 8-bit products run on gemmlowp's portable kernel");
    return false;
  }
  nlp::nmt::SetQuantizedKernel(kernel);
  state.SetLabel(name);
  return true;
}

inline void RestoreKernel() {
  nlp::nmt::SetQuantizedKernel(nlp::nmt::DefaultQuantizedKernel());
}

}  // namespace bench_nmt

#endif  // BENCH_NMT_KERNEL_CHOICE_H_
