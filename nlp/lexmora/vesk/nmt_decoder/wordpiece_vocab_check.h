// Checks that a dictionary's source word-piece model fits its neural
// model's source vocabulary, so that a dictionary whose parts disagree fails
// the load instead of decoding garbage or failing at translate time.
//
// The word-piece model must load through the validating path (it parses,
// has no repeated key, every unit and merge yields an id with a symbol text,
// both marks once) and every symbol it can produce as a piece (all but the
// unknown-character mark, which never leaves the encoder) must be an entry
// of the source vocabulary. Call it after ValidateNmtModel on the same spec.
#ifndef NLP_LEXMORA_VESK_NMT_DECODER_WORDPIECE_VOCAB_CHECK_H_
#define NLP_LEXMORA_VESK_NMT_DECODER_WORDPIECE_VOCAB_CHECK_H_

#include <string>

#include "nlp/lexmora/vesk/nmt_decoder/decoder_spec.h"

namespace morva_nmt {

// True when they fit; otherwise false with the reason in *error and one
// ERROR line.
bool ValidateNmtWordPieces(const std::string& model_pb_str, const GreedyDecoderSpec& spec,
                           std::string* error);

}  // namespace morva_nmt

#endif  // NLP_LEXMORA_VESK_NMT_DECODER_WORDPIECE_VOCAB_CHECK_H_
