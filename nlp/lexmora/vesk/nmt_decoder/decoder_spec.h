// The neural decoder's configuration in three layers, one per decoder class:
// the network (GraphDecoderSpec), the greedy search (GreedyDecoderSpec) and
// the batching (BatchDecoderSpec). Each is filled from nlp::NMTDecoderOptions;
// every copy takes the field's current value, present or not. The data
// pointers are set by the caller and are not owned: the blocks must outlive
// every decoder built from the spec.
//
// Two fields share the name src_vocab_size: GraphDecoderSpec's is the number
// of source words the network was built for, GreedyDecoderSpec's the byte
// length of the source vocabulary text. The byte sizes are spelled out with
// their own accessors below so that code never reads the wrong one.
#ifndef NLP_LEXMORA_VESK_NMT_DECODER_DECODER_SPEC_H_
#define NLP_LEXMORA_VESK_NMT_DECODER_DECODER_SPEC_H_

#include <cstdint>

#include "nlp/lexmora/vesk/nmt_decoder/nmt_decoder_options.pb.h"

namespace morva_nmt {

struct GraphDecoderSpec {
  GraphDecoderSpec() = default;
  explicit GraphDecoderSpec(const nlp::NMTDecoderOptions& options);

  const uint8_t* model_data = nullptr;
  uint64_t model_size = 0;
  int32_t num_lstms = 0;
  int32_t num_nodes = 0;
  int32_t src_vocab_size = 0;  // word count
  int32_t trg_vocab_size = 0;  // word count
};

struct GreedyDecoderSpec : GraphDecoderSpec {
  GreedyDecoderSpec() = default;
  explicit GreedyDecoderSpec(const nlp::NMTDecoderOptions& options);

  const char* src_vocab_data = nullptr;
  uint64_t src_vocab_size = 0;  // bytes; hides the graph spec's word count
  // Null with size 0: the target shares the source vocabulary.
  const char* trg_vocab_data = nullptr;
  uint64_t trg_vocab_size = 0;  // bytes
  float max_length_factor = 0.0f;

  // Unambiguous names for the two kinds of size.
  int32_t src_vocab_words() const { return GraphDecoderSpec::src_vocab_size; }
  int32_t trg_vocab_words() const { return GraphDecoderSpec::trg_vocab_size; }
  uint64_t src_vocab_bytes() const { return src_vocab_size; }
  uint64_t trg_vocab_bytes() const { return trg_vocab_size; }
};

struct BatchDecoderSpec : GreedyDecoderSpec {
  BatchDecoderSpec() = default;
  explicit BatchDecoderSpec(const nlp::NMTDecoderOptions& options);

  int32_t num_buckets = 0;
  int32_t min_length = 0;
  float log_length_factor = 0.0f;
  int32_t batch_size = 0;
};

}  // namespace morva_nmt

#endif  // NLP_LEXMORA_VESK_NMT_DECODER_DECODER_SPEC_H_
