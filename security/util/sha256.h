// security::SHA256: SHA-256 digests (FIPS 180-4) computed by BoringSSL.
//
// A fresh object is ready for Update. Digest() returns the 32 raw bytes;
// Sha256Hex gives them as 64 lower-case hexadecimal digits. Clone of a
// finalised object is a fatal check failure.
#ifndef SECURITY_UTIL_SHA256_H_
#define SECURITY_UTIL_SHA256_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "absl/strings/string_view.h"
#include "security/util/merkledamgaard.h"

namespace security {

class SHA256Hash;  // the BoringSSL-backed implementation

class SHA256 : public MerkleDamgaard {
 public:
  SHA256();
  ~SHA256() override;
  SHA256(const SHA256&) = delete;
  SHA256& operator=(const SHA256&) = delete;

  void Reset() override;
  void Update(const void* data, int len) override;
  void Update(const void* data, size_t len) override;
  const uint8_t* DigestBytes() override;
  int DigestSize() const override;
  std::string Digest() override;
  const int& DigestSizeRef() const override;
  void CopyFrom(const MerkleDamgaard& other) override;
  MerkleDamgaard* Clone() const override;
  std::string Name() const override;

 private:
  SHA256Hash* h_;  // owned
};

// SHA-256 of `bytes` as 64 lower-case hexadecimal digits.
std::string Sha256Hex(absl::string_view bytes);

}  // namespace security

#endif  // SECURITY_UTIL_SHA256_H_
