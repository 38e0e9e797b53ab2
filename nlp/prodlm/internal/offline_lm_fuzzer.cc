/*
 * Runs one fuzz input through three loaders and queries whatever loads. The first byte chooses the
 * padding factor. The remaining bytes are copied into an aligned buffer, and those same bytes also
 * seed a fixed array of 33 word ids. The segment goes first to the language model, then to the
 * structured map under constraints 0 to 2, and last to the string-keyed map. Each look-up runs
 * only on a loader that reports success or returns non-null, so every path is driven by the same
 * bytes.
 */
#include "nlp/prodlm/internal/offline_lm_fuzzer.h"

#include <string>

#include "nlp/approx_map/internal/mem_reader.h"
#include "nlp/approx_map/public/approx_map.h"
#include "nlp/approx_map/public/structured_map.h"
#include "nlp/approx_map/testing/aligned_buffer.h"
#include "nlp/prodlm/internal/offline_lm_approx_map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // An odd first byte gives padding 1 and an even one gives 8; for example, 0x03 gives 1 and 0x10
  // gives 8.
  const int padding = (data[0] & 1) ? 1 : 8;
  ++data;
  --size;
  // The loaders expect an 8-byte-aligned buffer.
  const nlp::fixtures::AlignedBuffer aligned(
      std::string(reinterpret_cast<const char*>(data), size));
  const char* bytes = aligned.data();

  uint32_t ids[33];
  for (int i = 0; i < 33; ++i) {
    // Each id is the byte at (i * 7) % size, reduced mod 24, so ids stay in 0..23. With size 5, id
    // 3 reads data[1]. An empty remainder gives the ids 0..32 instead.
    ids[i] = size > 0 ? data[(i * 7) % size] % 24 : static_cast<uint32_t>(i);
  }

  bool success = false;
  uint64_t consumed = 0;
  ApproxMapLM lm(bytes, size, padding, &success, &consumed);
  // A loader that claims to have read past the buffer is turned into a crash so that the fuzzer
  // records it.
  if (consumed > size) __builtin_trap();
  if (success) {
    // n runs from 0 to 33 inclusive, which covers the empty key and the full id array.
    for (int n = 0; n <= 33; ++n) {
      int nfound = 0;
      float value = 0;
      lm.Lookup(ids, n, &nfound, &value);
    }
    lm.FingerprintFunctionName();
  }

  // Each constraint gets its own MemReader over the same bytes.
  for (int constraint = 0; constraint <= 2; ++constraint) {
    nlp::approx_map::MemReader reader(bytes, size);
    auto map = nlp::StructuredMap::Load(&reader, padding, constraint, true);
    if (map == nullptr) continue;
    uint64_t values[32];
    uint64_t value;
    int nfound;
    // n steps through 1, 4, 7, and so on up to 31.
    for (int n = 1; n <= 32; n += 3) {
      map->Find(ids, n, &value);
      map->FindLongest(ids, n, &value, &nfound);
      map->FindAll(ids, n, values, &nfound);
      map->FindAtLeast(ids, n, 1, &value);
      map->FindLongestAtLeast(ids, n, 1, &value, &nfound);
      // The bounded look-up exists only on these two map types, so each type is tried by dynamic
      // cast.
      if (auto* bounded = dynamic_cast<nlp::BoundedPrefixMap*>(map.get())) {
        bounded->FindLongestBoundedAtLeast(ids, n, 1, &value, &nfound);
      } else if (auto* bounded = dynamic_cast<nlp::BoundedSuffixMap*>(map.get())) {
        bounded->FindLongestBoundedAtLeast(ids, n, 1, &value, &nfound);
      }
    }
  }

  if (size > 0) {
    uint64_t loaded = 0;
    auto approx_map = nlp::ApproxMap::CreateFromMemory(bytes, size, &loaded, padding);
    if (approx_map != nullptr) {
      long long value;
      approx_map->Find("", &value);
      // The key is the first size % 17 raw input bytes; for example, size 20 gives a 3-byte key.
      approx_map->Find(std::string(reinterpret_cast<const char*>(data), size % 17),
                       &value);
    }
  }
  return 0;
}
