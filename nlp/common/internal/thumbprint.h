// Thumbprint: the 64-bit string hash behind language-model word ids
// (MurmurHash64B without its final mixing step). Its values are part of the
// language-model file format.
#ifndef NLP_COMMON_INTERNAL_THUMBPRINT_H_
#define NLP_COMMON_INTERNAL_THUMBPRINT_H_

#include <cstddef>
#include <cstdint>

uint64_t Thumbprint(const char* data, size_t length, uint64_t seed);

#endif  // NLP_COMMON_INTERNAL_THUMBPRINT_H_
