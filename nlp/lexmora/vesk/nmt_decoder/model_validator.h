// Checks a neural model from a dictionary before any decoder is built from
// it, so that bad bytes fail the load instead of ending the process.
//
// The options values, the model image and both vocabulary texts are checked
// against each other in 64-bit arithmetic, before anything is allocated
// from their sizes: the decoders' own conditions on the options (buckets,
// at most kMaxNumBuckets of them, lengths, finite positive factors, two
// LSTM layers, positive shape); a network small enough that every int32
// accumulator stays exact (3N * 255 * 255 < 2^31, bias included); every
// block present, sized and
// grouped as the image format says, with finite usable ranges and no byte 0
// in blocks quantised over 1..255; vocabularies that parse, whose source ids
// stay below S and whose target covers every one of the V output ids, with
// its special ids below V.
#ifndef NLP_LEXMORA_VESK_NMT_DECODER_MODEL_VALIDATOR_H_
#define NLP_LEXMORA_VESK_NMT_DECODER_MODEL_VALIDATOR_H_

#include <string>

#include "nlp/lexmora/vesk/nmt_decoder/decoder_spec.h"

namespace morva_nmt {

// The largest N with 3N * 255 * 255 below 2^31.
constexpr int kMaxNumNodes = 11008;
// The batch decoder keeps one list per length bucket; more buckets than
// this would let a dictionary's options decide a huge allocation.
constexpr int kMaxNumBuckets = 4096;

// True when a decoder can be built from spec. Otherwise false, *error names
// the failed check (with the values involved), and one ERROR line is logged.
bool ValidateNmtModel(const BatchDecoderSpec& spec, std::string* error);

}  // namespace morva_nmt

#endif  // NLP_LEXMORA_VESK_NMT_DECODER_MODEL_VALIDATOR_H_
