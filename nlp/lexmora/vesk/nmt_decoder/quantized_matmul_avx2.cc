// gemmlowp compiled for AVX2 (this file alone is built with -mavx2 -mfma
// -DGEMMLOWP_ENABLE_AVX2 on x86-64). Every standard header gemmlowp uses
// comes first; gemmlowp's own headers then go into the namespace
// gemmlowp_avx2, and our code into an unnamed namespace, so that none of
// the inline functions and templates compiled here with AVX2 instructions
// shares a symbol with the build's copy: the linker cannot hand them to a
// caller on a processor without AVX2. Only the functions of
// quantized_matmul_avx2.h are visible outside.
#include "nlp/lexmora/vesk/nmt_decoder/quantized_matmul_avx2.h"

#if defined(__AVX2__) && defined(GEMMLOWP_ENABLE_AVX2)

#include <immintrin.h>
#include <malloc.h>
#include <pthread.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/asan_interface.h>
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

#define gemmlowp gemmlowp_avx2
#include "public/gemmlowp.h"

namespace nlp {
namespace nmt {
namespace {

#include "nlp/lexmora/vesk/nmt_decoder/gemm_allocator_storage.inc"
#include "nlp/lexmora/vesk/nmt_decoder/quantized_gemm_steps.inc"

// The key under which each thread keeps its context; made on first use
// (std::bad_alloc when the system has no key left: the next call tries
// again).
pthread_key_t ContextKey() {
  static const pthread_key_t key = [] {
    pthread_key_t made;
    if (pthread_key_create(&made, [](void* context) {
          delete static_cast<gemmlowp::GemmContext*>(context);
        }) != 0) {
      throw std::bad_alloc();
    }
    return made;
  }();
  return key;
}

// The context of this thread's products: one thread, the caller's caches.
// It is kept under a thread-specific key rather than in a thread_local
// object: the C library ends the process when it cannot record a
// thread_local's destructor, while a key that cannot be set says so.
gemmlowp::GemmContext* ThreadContext(const CacheSizes& caches) {
  const pthread_key_t key = ContextKey();
  auto* context = static_cast<gemmlowp::GemmContext*>(pthread_getspecific(key));
  if (context == nullptr) {
    auto made = std::make_unique<gemmlowp::GemmContext>();
    if (pthread_setspecific(key, made.get()) != 0) throw std::bad_alloc();
    context = made.release();
  }
  context->set_max_num_threads(1);
  context->set_l1_bytes_to_use(caches.l1_bytes);
  context->set_l2_bytes_to_use(caches.l2_bytes);
  context->set_l2_rhs_factor(caches.l2_rhs_factor);
  return context;
}

}  // namespace

struct Avx2PackedLhs {
  std::unique_ptr<PackedLhs> packed;
};

bool Avx2ProductBuilt() { return true; }

const char* Avx2KernelName() { return StepsKernel().Name(); }

void Avx2MatMul(const QuantizedProductArgs& args, const CacheSizes& caches) {
  PlainProduct(args, ThreadContext(caches));
}

Avx2PackedLhs* Avx2PackLhs(const uint8_t* data, int rows, int cols) {
  std::unique_ptr<PackedLhs> packed = PackLhsOnce(data, rows, cols);
  if (packed == nullptr) return nullptr;
  return new Avx2PackedLhs{std::move(packed)};
}

void Avx2FreePackedLhs(Avx2PackedLhs* packed) { delete packed; }

int64_t Avx2PackedLhsBytes(const Avx2PackedLhs& packed) { return packed.packed->bytes(); }

bool Avx2PackedMatMul(const Avx2PackedLhs& packed, const QuantizedProductArgs& args,
                      const CacheSizes& caches) {
  return PackedProduct(*packed.packed, args, caches, ThreadContext(caches)->allocator());
}

}  // namespace nmt
}  // namespace nlp

#else  // no AVX2 copy in this build

namespace nlp {
namespace nmt {

struct Avx2PackedLhs {};

bool Avx2ProductBuilt() { return false; }
const char* Avx2KernelName() { return ""; }
void Avx2MatMul(const QuantizedProductArgs&, const CacheSizes&) {}
Avx2PackedLhs* Avx2PackLhs(const uint8_t*, int, int) { return nullptr; }
void Avx2FreePackedLhs(Avx2PackedLhs* packed) { delete packed; }
int64_t Avx2PackedLhsBytes(const Avx2PackedLhs&) { return 0; }
bool Avx2PackedMatMul(const Avx2PackedLhs&, const QuantizedProductArgs&, const CacheSizes&) {
  return false;
}

}  // namespace nmt
}  // namespace nlp

#endif
