// FeatureHash32: the published 32-bit MurmurHash2 of `n` bytes with a seed.
#ifndef NLP_TOVI_COMPONENTS_COMMON_MOBILE_FEATURES_FEATURE_HASH_H_
#define NLP_TOVI_COMPONENTS_COMMON_MOBILE_FEATURES_FEATURE_HASH_H_

#include <cstddef>
#include <cstdint>

namespace nlp_tovi {
namespace mobile {

uint32_t FeatureHash32(const char* data, size_t n, uint32_t seed);

}  // namespace mobile
}  // namespace nlp_tovi

#endif  // NLP_TOVI_COMPONENTS_COMMON_MOBILE_FEATURES_FEATURE_HASH_H_
