// Test and benchmark fixtures of the greedy and batch decoders: a model
// image with its vocabularies and a BatchDecoderSpec pointing at them. The
// spec points into the fixture, so a fixture is held by pointer and never
// moved.
#ifndef NLP_LEXMORA_VESK_NMT_DECODER_TESTING_DECODER_FIXTURE_H_
#define NLP_LEXMORA_VESK_NMT_DECODER_TESTING_DECODER_FIXTURE_H_

#include <memory>
#include <string>

#include "nlp/lexmora/vesk/nmt_decoder/decoder_spec.h"
#include "nlp/lexmora/vesk/nmt_decoder/testing/model_image_writer.h"

namespace morva_nmt {
namespace fixtures {

struct DecoderFixture {
  std::string image;
  std::string src_vocab;
  std::string trg_vocab;  // empty: the target shares the source vocabulary
  BatchDecoderSpec spec;
};

// A fixture over `model` (N = n, S = s, V = v). Batching: 4 buckets, min
// length 4, factor 0.7, batch size 16.
std::unique_ptr<DecoderFixture> MakeDecoderFixture(const RawModel& model, int n, int s, int v,
                                                   const std::string& src_vocab,
                                                   const std::string& trg_vocab,
                                                   float max_length_factor);

// Every block at its zero point and the output bias `biases` (one value per
// target id, over [-3, 2]): every step then predicts the id with the largest
// bias (the lowest such id) and attends uniformly.
RawModel ZeroPointModel(const ModelShape& shape, const std::vector<float>& biases);

// The trained model in `dir` (model.img, src_vocab.txt, trg_vocab.txt,
// options.txt with "name: value" lines); null when a file is missing.
std::unique_ptr<DecoderFixture> LoadModelDir(const std::string& dir);

}  // namespace fixtures
}  // namespace morva_nmt

#endif  // NLP_LEXMORA_VESK_NMT_DECODER_TESTING_DECODER_FIXTURE_H_
