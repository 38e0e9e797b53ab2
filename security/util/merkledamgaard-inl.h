// OpenSSLHash: a MerkleDamgaard hash over the Init/Update/Final functions of
// a BoringSSL-style context. `Init`, `Update` and `Final` must follow the
// BoringSSL signatures; the block and digest sizes are in bytes and `NameT`
// provides the hash's name through NameT::Get(). Update after finalisation
// logs at the severity of FLAGS_update_after_digest_severity.
#ifndef SECURITY_UTIL_MERKLEDAMGAARD_INL_H_
#define SECURITY_UTIL_MERKLEDAMGAARD_INL_H_

#include <openssl/mem.h>

#include <cstring>
#include <string>

#include "absl/flags/flag.h"
#include "base/base_flags.h"
#include "base/logging.h"
#include "security/util/merkledamgaard.h"

namespace security {

template <typename Ctx, int (*InitFn)(Ctx*),
          int (*UpdateFn)(Ctx*, const void*, size_t),
          int (*FinalFn)(uint8_t*, Ctx*), int kBlockSize, int kDigestSize,
          typename NameT>
class OpenSSLHash : public MerkleDamgaard {
 public:
  OpenSSLHash() {
    memset(digest_, 0, sizeof(digest_));
    Reset();
  }
  // Overwrites the context and the digest with zeros (a cleanse the
  // compiler cannot drop as a dead store).
  ~OpenSSLHash() override {
    OPENSSL_cleanse(&context_, sizeof(context_));
    OPENSSL_cleanse(digest_, sizeof(digest_));
  }

  void Reset() override {
    InitFn(&context_);
    finalized_ = false;
  }

  void Update(const void* data, int len) override {
    CHECK_GE(len, 0);
    if (finalized_) {
      // Negative severities log as INFO, those above FATAL as ERROR.
      ::base::logging_internal::LogMessage(__FILE__, __LINE__,
                                           absl::GetFlag(FLAGS_update_after_digest_severity))
          << "Calling Update on a MerkleDamgaard hash function after "
             "finalization (a call to Digest) is undefined.";
    }
    UpdateFn(&context_, data, static_cast<size_t>(len));
  }

  void Update(const void* data, size_t len) override {
    const char* bytes = static_cast<const char*>(data);
    while (len > 0) {
      const size_t piece = len < kMaxUpdateChunk ? len : kMaxUpdateChunk;
      Update(static_cast<const void*>(bytes), static_cast<int>(piece));
      bytes += piece;
      len -= piece;
    }
  }

  const uint8_t* DigestBytes() override {
    if (!finalized_) {
      FinalFn(digest_, &context_);
      finalized_ = true;
    }
    return digest_;
  }

  int DigestSize() const override { return kDigestSize; }

  std::string Digest() override {
    return std::string(reinterpret_cast<const char*>(DigestBytes()), kDigestSize);
  }

  const int& DigestSizeRef() const override {
    static const int* const size = new int(kDigestSize);
    return *size;
  }

  void CopyFrom(const MerkleDamgaard& other) override {
    const auto& o = static_cast<const OpenSSLHash&>(other);
    context_ = o.context_;
    memcpy(digest_, o.digest_, sizeof(digest_));
    finalized_ = o.finalized_;
  }

  MerkleDamgaard* Clone() const override {
    auto* copy = new OpenSSLHash();
    copy->context_ = context_;
    return copy;
  }

  std::string Name() const override { return NameT::Get(); }

  bool finalized() const { return finalized_; }

  static constexpr int kBlockBytes = kBlockSize;

 private:
  Ctx context_;
  uint8_t digest_[kDigestSize];
  bool finalized_ = false;
};

}  // namespace security

#endif  // SECURITY_UTIL_MERKLEDAMGAARD_INL_H_
