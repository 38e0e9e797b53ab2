// FarmHash's unseeded 32-bit hash, "mk" variant, written from the published
// algorithm. Reads len bytes at data (data may be null when len is 0),
// allocates nothing and is the same on every host (loads are little-endian
// and unaligned-safe). Inputs of at most 12 bytes hash as CityHash32 does.
#ifndef UTIL_HASH_FARMHASH_MK32_H_
#define UTIL_HASH_FARMHASH_MK32_H_

#include <cstddef>
#include <cstdint>

namespace hash_internal {

uint32_t FarmHashMk32(const char* data, size_t len);

}  // namespace hash_internal

#endif  // UTIL_HASH_FARMHASH_MK32_H_
