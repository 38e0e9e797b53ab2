// Interface of iterated (Merkle-Damgaard) hash functions.
//
// An object hashes one byte stream at a time: Reset starts a stream, Update
// feeds bytes, DigestBytes/Digest finalise it once and return the digest
// (later calls return the same bytes). Update after finalisation is allowed
// but logged; only Reset starts a new hash. Objects belong to one thread.
#ifndef SECURITY_UTIL_MERKLEDAMGAARD_H_
#define SECURITY_UTIL_MERKLEDAMGAARD_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace security {

class MerkleDamgaard {
 public:
  virtual ~MerkleDamgaard() = default;
  virtual void Reset() = 0;
  virtual void Update(const void* data, int len) = 0;
  // Feeds `len` bytes in pieces of at most kMaxUpdateChunk bytes.
  virtual void Update(const void* data, size_t len) = 0;
  virtual const uint8_t* DigestBytes() = 0;
  virtual int DigestSize() const = 0;
  // The raw digest bytes (not hexadecimal).
  virtual std::string Digest() = 0;
  virtual const int& DigestSizeRef() const = 0;
  virtual void CopyFrom(const MerkleDamgaard& other) = 0;
  virtual MerkleDamgaard* Clone() const = 0;
  virtual std::string Name() const = 0;

  static constexpr size_t kMaxUpdateChunk = size_t{1} << 30;
};

}  // namespace security

#endif  // SECURITY_UTIL_MERKLEDAMGAARD_H_
