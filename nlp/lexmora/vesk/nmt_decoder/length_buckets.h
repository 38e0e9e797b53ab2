// The length buckets of the neural decoder's batching, and the longest
// source the buckets are laid out for.
//
// A prepared source line (its pieces plus "</s>") of length L falls into
// bucket 0 when L < min_length, else into
// floor(ln(L / min_length) / log_length_factor) + 1, computed in float and
// capped to the last bucket (clamped before the conversion, so no value
// from a file overflows it). The last bucket's own range ends where that
// formula first passes num_buckets - 1: longer lines fall into it only by
// the cap, and the model was not laid out for them.
#ifndef NLP_LEXMORA_VESK_NMT_DECODER_LENGTH_BUCKETS_H_
#define NLP_LEXMORA_VESK_NMT_DECODER_LENGTH_BUCKETS_H_

namespace morva_nmt {

// The bucket of a prepared length.
int BucketOfLength(int length, int min_length, float log_length_factor, int num_buckets);

// The longest prepared length, at most `limit`, whose bucket before the
// cap is the last one or lower; 0 when not even length 1 is. Any values
// are taken (NaN, zero or negative ones included); the work is at most
// `limit` steps.
int LongestBucketedLength(int min_length, float log_length_factor, int num_buckets, int limit);

}  // namespace morva_nmt

#endif  // NLP_LEXMORA_VESK_NMT_DECODER_LENGTH_BUCKETS_H_
