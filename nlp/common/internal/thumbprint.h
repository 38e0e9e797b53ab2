// Thumbprint: the 64-bit string hash behind language-model word ids
// (two interleaved 32-bit multiply-xor lanes, finished by three cross
// mixes). Its values are part of the language-model file format.
#ifndef NLP_COMMON_INTERNAL_THUMBPRINT_H_
#define NLP_COMMON_INTERNAL_THUMBPRINT_H_

#include <cstddef>
#include <cstdint>

uint64_t Thumbprint(const char* data, size_t length, uint64_t seed);

#endif  // NLP_COMMON_INTERNAL_THUMBPRINT_H_
