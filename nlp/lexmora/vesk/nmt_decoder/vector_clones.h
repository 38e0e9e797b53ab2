// LV_VECTOR_CLONES before a function makes the compiler build it twice on
// x86-64, for the build's instruction set and for AVX2, and pick the copy
// for the processor when the library loads. Meant for loops the compiler
// vectorises: each value is computed by the same operations in either copy
// (these sources are built without floating-point contraction), so results
// do not depend on the copy. Elsewhere it is empty.
#ifndef NLP_LEXMORA_VESK_NMT_DECODER_VECTOR_CLONES_H_
#define NLP_LEXMORA_VESK_NMT_DECODER_VECTOR_CLONES_H_

#if defined(__x86_64__) && defined(__has_attribute)
#if __has_attribute(target_clones)
#define LV_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#endif
#endif

#ifndef LV_VECTOR_CLONES
#define LV_VECTOR_CLONES
#endif

#endif  // NLP_LEXMORA_VESK_NMT_DECODER_VECTOR_CLONES_H_
