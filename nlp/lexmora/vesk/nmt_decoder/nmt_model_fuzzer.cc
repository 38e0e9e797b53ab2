// Options, vocabularies and a model image in (testing/nmt_fuzz_input.h);
// whatever the validator accepts builds the network, which encodes one batch
// and takes three decoding steps; then the batch decoder translates three
// lines with the options' own batching values and length factor.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "nlp/lexmora/vesk/nmt_decoder/decoder_spec.h"
#include "nlp/lexmora/vesk/nmt_decoder/model_validator.h"
#include "nlp/lexmora/vesk/nmt_decoder/nmt_decoder_options.pb.h"
#include "nlp/lexmora/vesk/nmt_decoder/offline_batch_decoder_eigen.h"
#include "nlp/lexmora/vesk/nmt_decoder/offline_graph_decoder_eigen.h"
#include "nlp/lexmora/vesk/nmt_decoder/testing/nmt_fuzz_input.h"
#include "nlp/lexmora/vesk/nmt_decoder/vocab.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace morva_nmt;
  const fixtures::FuzzParts parts = fixtures::SplitFuzzInput(data, size);
  nlp::NMTDecoderOptions options;
  if (!options.ParseFromString(parts.options)) return 0;
  BatchDecoderSpec spec(options);
  // The image is used in place: an exact copy catches reads beyond it.
  std::unique_ptr<uint8_t[]> image(new uint8_t[parts.image.size() + 1]);
  std::copy(parts.image.begin(), parts.image.end(), image.get());
  spec.model_data = parts.image.empty() ? nullptr : image.get();
  spec.model_size = parts.image.size();
  spec.src_vocab_data = parts.src_vocab.data();
  spec.src_vocab_size = parts.src_vocab.size();
  spec.trg_vocab_data = parts.shared_vocab ? nullptr : parts.trg_vocab.data();
  spec.trg_vocab_size = parts.shared_vocab ? 0 : parts.trg_vocab.size();
  std::string error;
  if (!ValidateNmtModel(spec, &error)) return 0;

  const Vocab source(spec.src_vocab_data, spec.src_vocab_bytes());
  std::unique_ptr<Vocab> own_target;
  if (!parts.shared_vocab) {
    own_target = std::make_unique<Vocab>(spec.trg_vocab_data, spec.trg_vocab_bytes());
  }
  const Vocab& target = own_target != nullptr ? *own_target : source;
  const OfflineGraphDecoderEigen decoder(spec);

  // Two sentences cut from the source vocabulary's own words.
  const int entries = source.size();
  const std::vector<std::vector<int>> srcs = {
      {entries - 1, 0, source.eos_id()},
      {source.unk_id(), static_cast<int>(size % entries)}};
  const int n = decoder.num_nodes(), v = decoder.trg_vocab_size();
  const int64_t t = 3, b = static_cast<int64_t>(srcs.size());
  GraphDecoderState state(t, b, n, 2, 4 * n * b, std::max(4 * n, v) * b,
                          std::max<int64_t>({8 * n, (t + 1) * (n + 2), v}) * b);
  decoder.Encode(srcs, &state);
  std::vector<int> last(srcs.size(), target.bos_id());
  for (int step = 0; step < 3; ++step) {
    decoder.DecodeStep(last, &state);
    last = state.predict_prob_argmax;
    for (int id : last) {
      if (id < 0 || id >= v) __builtin_trap();
      target.Word(id);
    }
  }

  const OfflineBatchDecoderEigen batch_decoder(spec);
  const std::string word = source.size() > 3 ? "w3" : "x";
  const std::vector<std::string> lines = {word + " " + word, "", word + " zz " + word + " </s>"};
  DecodeOuts outs;
  batch_decoder.Decode(lines, nullptr, &outs);
  if (outs.size() != lines.size()) __builtin_trap();
  for (size_t i = 0; i < outs.size(); ++i) {
    if (outs[i] == nullptr ||
        outs[i]->align_prob.size() != SplitSourcePieces(lines[i]).size() + 1) {
      __builtin_trap();
    }
  }
  return 0;
}
