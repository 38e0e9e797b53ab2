#include "nlp/lexmora/vesk/nmt_decoder/length_buckets.h"

#include <cmath>

namespace morva_nmt {
namespace {

// The bucket before the cap, in float (NaN for NaN inputs).
float UncappedBucket(int length, int min_length, float log_length_factor) {
  const float ratio = static_cast<float>(length) / static_cast<float>(min_length);
  if (ratio < 1.0f) return 0.0f;
  return std::floor(std::log(ratio) / log_length_factor) + 1.0f;
}

}  // namespace

int BucketOfLength(int length, int min_length, float log_length_factor, int num_buckets) {
  float bucket = UncappedBucket(length, min_length, log_length_factor);
  // Clamped before the conversion: a tiny factor or a huge length must not
  // make the float-to-int conversion overflow.
  const float last = static_cast<float>(num_buckets - 1);
  if (!(bucket < last)) bucket = last;  // also NaN
  if (bucket < 0.0f) bucket = 0.0f;
  return static_cast<int>(bucket);
}

int LongestBucketedLength(int min_length, float log_length_factor, int num_buckets, int limit) {
  const float last = static_cast<float>(num_buckets) - 1.0f;
  int longest = 0;
  // The uncapped bucket never falls as the length grows, so the first
  // length past the last bucket ends the scan.
  for (int length = 1; length <= limit; ++length) {
    if (!(UncappedBucket(length, min_length, log_length_factor) <= last)) break;
    longest = length;
  }
  return longest;
}

}  // namespace morva_nmt
