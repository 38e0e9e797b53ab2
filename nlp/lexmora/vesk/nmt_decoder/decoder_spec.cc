/*
 * Fills each spec layer from NMTDecoderOptions: each constructor first runs its base's and then
 * copies its own fields, so a BatchDecoderSpec gets all three layers. The data pointers and
 * vocabulary byte sizes are not set here and keep their defaults.
 */
#include "nlp/lexmora/vesk/nmt_decoder/decoder_spec.h"

namespace morva_nmt {

GraphDecoderSpec::GraphDecoderSpec(const nlp::NMTDecoderOptions& options)
    : num_lstms(options.num_lstms()),
      num_nodes(options.num_nodes()),
      src_vocab_size(options.src_vocab_size()),
      trg_vocab_size(options.trg_vocab_size()) {}

GreedyDecoderSpec::GreedyDecoderSpec(const nlp::NMTDecoderOptions& options)
    : GraphDecoderSpec(options), max_length_factor(options.max_length_factor()) {}

BatchDecoderSpec::BatchDecoderSpec(const nlp::NMTDecoderOptions& options)
    : GreedyDecoderSpec(options),
      num_buckets(options.num_buckets()),
      min_length(options.min_length()),
      log_length_factor(options.log_length_factor()),
      batch_size(options.batch_size()) {}

}  // namespace morva_nmt
