// Fuzz entry point shared by the libFuzzer target and the mutation test:
// loads the bytes as a language-model segment, a structured map and a
// string-keyed map, and runs look-ups on whatever loads.
#ifndef NLP_PRODLM_INTERNAL_OFFLINE_LM_FUZZER_H_
#define NLP_PRODLM_INTERNAL_OFFLINE_LM_FUZZER_H_

#include <cstddef>
#include <cstdint>

// The first byte picks the padding factor (odd: 1, even: 8); the rest is the
// segment.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

#endif  // NLP_PRODLM_INTERNAL_OFFLINE_LM_FUZZER_H_
