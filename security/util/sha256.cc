/*
 * SHA256 forwards every MerkleDamgaard call to an owned SHA256Hash, the OpenSSLHash instance over
 * BoringSSL's SHA-256 context with 64-byte blocks and 32-byte digests. Sha256Hex runs one such
 * object over a string view and hex-encodes the raw digest.
 */
#include "security/util/sha256.h"

#include <openssl/sha.h>

#include "absl/strings/escaping.h"
#include "base/logging.h"
#include "security/util/hash_names.h"
#include "security/util/merkledamgaard-inl.h"

namespace security {

class SHA256Hash final
    : public OpenSSLHash<sha256_state_st, &SHA256_Init, &SHA256_Update,
                         &SHA256_Final, 64, 32, SHA256Name> {};

SHA256::SHA256() : h_(new SHA256Hash()) {}
SHA256::~SHA256() { delete h_; }

void SHA256::Reset() { h_->Reset(); }
void SHA256::Update(const void* data, int len) { h_->Update(data, len); }
void SHA256::Update(const void* data, size_t len) { h_->Update(data, len); }
const uint8_t* SHA256::DigestBytes() { return h_->DigestBytes(); }
int SHA256::DigestSize() const { return h_->DigestSize(); }
std::string SHA256::Digest() { return h_->Digest(); }
const int& SHA256::DigestSizeRef() const { return h_->DigestSizeRef(); }

void SHA256::CopyFrom(const MerkleDamgaard& other) {
  // Assumes other is a SHA256; copies the wrapped context, digest bytes and finalised flag.
  h_->CopyFrom(*static_cast<const SHA256&>(other).h_);
}

MerkleDamgaard* SHA256::Clone() const {
  // Cloning is refused once finalised; otherwise the copy takes the state through CopyFrom and
  // continues the same stream.
  CHECK(!h_->finalized());
  auto* copy = new SHA256();
  copy->CopyFrom(*this);
  return copy;
}

std::string SHA256::Name() const { return h_->Name(); }

std::string Sha256Hex(absl::string_view bytes) {
  SHA256 hash;
  hash.Reset();
  hash.Update(static_cast<const void*>(bytes.data()), bytes.size());
  return absl::BytesToHexString(hash.Digest());
}

}  // namespace security
