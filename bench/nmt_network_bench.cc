// The neural network at N = 256, S = V = 8000 on a fixed-seed image: one
// encoding of a 20-piece sentence, one decoding step at batch 1, and, as the
// baseline of the step, the three 8-bit products it contains (decoder layers
// 0 and 1 and the output projection) on the same weights. Goal: the step
// costs at most 1.3 times its products. Each runs on the build's kernel for
// the 8-bit products and, as its baseline, on gemmlowp's portable kernel
// ("/portable:1"; bench/nmt_kernel_choice.h). Building the network from the
// image, with the packing of its weights alone as a share of it, shows what
// the packed copies add to a load (counter packed_bytes: their size).
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "benchmark/benchmark.h"
#include "bench/nmt_kernel_choice.h"
#include "nlp/lexmora/vesk/nmt_decoder/model_image.h"
#include "nlp/lexmora/vesk/nmt_decoder/offline_graph_decoder_eigen.h"
#include "nlp/lexmora/vesk/nmt_decoder/testing/model_image_writer.h"
#include "public/gemmlowp.h"

namespace {

constexpr int kNodes = 256;
constexpr int kVocab = 8000;
constexpr int kSourceLength = 20;

struct Model {
  Model() {
    model = morva_nmt::fixtures::RandomModel({kNodes, kVocab, kVocab}, 42);
    image = morva_nmt::fixtures::WriteModelImage(model);
    spec.model_data = reinterpret_cast<const uint8_t*>(image.data());
    spec.model_size = image.size();
    spec.num_lstms = 2;
    spec.num_nodes = kNodes;
    spec.src_vocab_size = kVocab;
    spec.trg_vocab_size = kVocab;
    decoder = std::make_unique<morva_nmt::OfflineGraphDecoderEigen>(spec);
  }

  std::unique_ptr<morva_nmt::GraphDecoderState> NewState() const {
    const int64_t n = kNodes, t = kSourceLength, b = 1;
    return std::make_unique<morva_nmt::GraphDecoderState>(
        t, b, kNodes, 2, 4 * n * b, std::max<int64_t>(4 * n, kVocab) * b,
        std::max<int64_t>({8 * n, (t + 1) * (n + 2), kVocab}) * b);
  }

  morva_nmt::fixtures::RawModel model;
  std::string image;
  morva_nmt::GraphDecoderSpec spec;
  std::unique_ptr<morva_nmt::OfflineGraphDecoderEigen> decoder;
};

const Model& TheModel() {
  static const Model* model = new Model();
  return *model;
}

std::vector<std::vector<int>> Source() {
  std::vector<int> ids(kSourceLength);
  for (int i = 0; i < kSourceLength; ++i) ids[i] = (i * 397 + 11) % kVocab;
  return {ids};
}

void BM_Encode20Pieces(benchmark::State& st) {
  if (!bench_nmt::SelectKernel(st)) return;
  const Model& m = TheModel();
  const auto srcs = Source();
  auto state = m.NewState();
  for (auto _ : st) {
    m.decoder->Encode(srcs, state.get());
    benchmark::DoNotOptimize(state->atten_prob.data());
  }
  bench_nmt::RestoreKernel();
}
BENCHMARK(BM_Encode20Pieces)->Apply(bench_nmt::BothKernels)->Unit(benchmark::kMicrosecond);

void BM_DecodeStep(benchmark::State& st) {
  if (!bench_nmt::SelectKernel(st)) return;
  const Model& m = TheModel();
  auto state = m.NewState();
  m.decoder->Encode(Source(), state.get());
  std::vector<int> last = {1};
  for (auto _ : st) {
    m.decoder->DecodeStep(last, state.get());
    benchmark::DoNotOptimize(state->predict_prob_argmax.data());
  }
  bench_nmt::RestoreKernel();
}
BENCHMARK(BM_DecodeStep)->Apply(bench_nmt::BothKernels)->Unit(benchmark::kMicrosecond);

// The step's three products alone, on the image's weights packed as the
// network packs them.
void BM_DecodeStepProducts(benchmark::State& st) {
  if (!bench_nmt::SelectKernel(st)) return;
  using morva_nmt::fixtures::RawModel;
  using nlp::nmt::PackedQuantizedMatrix;
  const Model& m = TheModel();
  const RawModel& model = m.model;
  const int n = kNodes;
  const PackedQuantizedMatrix layer_0(model[morva_nmt::kDecLstm0LowerTrans].data.data(), 4 * n,
                                      2 * n);
  const PackedQuantizedMatrix layer_1(model[morva_nmt::kDecLstm1Trans].data.data(), 4 * n, 3 * n);
  const PackedQuantizedMatrix output(model[morva_nmt::kSoftmaxWTrans].data.data(), kVocab, n);
  gemmlowp::GemmContext context;
  std::vector<uint8_t> input(3 * n, 131);
  std::vector<int32_t> result(std::max(4 * n, kVocab));
  const std::vector<int32_t>& bias = m.decoder->softmax_b_quant();
  for (auto _ : st) {
    nlp::nmt::QuantizedMatMul(layer_0, 1, -128, input.data(), -127, nullptr, true, &context,
                              result.data());
    nlp::nmt::QuantizedMatMul(layer_1, 1, -128, input.data(), -127, nullptr, true, &context,
                              result.data());
    nlp::nmt::QuantizedMatMul(output, 1, -128, input.data(), -127, bias.data(), true, &context,
                              result.data());
    benchmark::DoNotOptimize(result.data());
  }
  bench_nmt::RestoreKernel();
}
BENCHMARK(BM_DecodeStepProducts)->Apply(bench_nmt::BothKernels)->Unit(benchmark::kMicrosecond);

void BM_BuildNetwork(benchmark::State& st) {
  const Model& m = TheModel();
  for (auto _ : st) {
    morva_nmt::OfflineGraphDecoderEigen decoder(m.spec);
    benchmark::DoNotOptimize(&decoder);
  }
}
BENCHMARK(BM_BuildNetwork)->Unit(benchmark::kMillisecond);

// The six weight matrices the network packs: LSTM layers and output layer.
void BM_PackWeights(benchmark::State& st) {
  const Model& m = TheModel();
  const int n = kNodes;
  const struct {
    int block, rows, cols;
  } matrices[] = {{morva_nmt::kEncLstm0BLowerTrans, 4 * n, n},
                  {morva_nmt::kEncLstm0FLowerTrans, 4 * n, n},
                  {morva_nmt::kEncLstm1Trans, 4 * n, 3 * n},
                  {morva_nmt::kDecLstm0LowerTrans, 4 * n, 2 * n},
                  {morva_nmt::kDecLstm1Trans, 4 * n, 3 * n},
                  {morva_nmt::kSoftmaxWTrans, kVocab, n}};
  int64_t bytes = 0;
  for (auto _ : st) {
    bytes = 0;
    for (const auto& w : matrices) {
      const nlp::nmt::PackedQuantizedMatrix packed(m.model[w.block].data.data(), w.rows, w.cols);
      bytes += packed.packed_bytes();
      benchmark::DoNotOptimize(&packed);
    }
  }
  st.counters["packed_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PackWeights)->Unit(benchmark::kMillisecond);

}  // namespace
