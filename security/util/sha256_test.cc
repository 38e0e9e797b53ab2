/*
 * Tests the SHA256 wrapper and the OpenSSLHash template. It checks digests of known inputs through
 * both the object and Sha256Hex, and that repeated Digest calls return the same raw bytes. It also
 * checks logging of Update after finalisation, Clone continuing a stream, and the death check on
 * Clone after Digest. The last test swaps in a recording context, so a size_t Update above
 * kMaxUpdateChunk can be checked for splitting without hashing real data.
 */
#include "security/util/sha256.h"

#include <memory>
#include <string>
#include <vector>

#include "absl/strings/escaping.h"
#include "gtest/gtest.h"
#include "platform/android/log.h"
#include "security/util/hash_names.h"
#include "security/util/merkledamgaard-inl.h"

namespace security {
namespace {

std::string HexDigest(MerkleDamgaard* h) { return absl::BytesToHexString(h->Digest()); }

TEST(Sha256Test, FipsVectors) {
  struct Case {
    std::string input;
    const char* hex;
  };
  const std::vector<Case> cases = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases) {
    SHA256 hash;
    hash.Update(static_cast<const void*>(c.input.data()), c.input.size());
    // The input size is streamed on failure to tell the cases apart, including the
    // one-million-byte input.
    EXPECT_EQ(HexDigest(&hash), c.hex) << c.input.size();
    EXPECT_EQ(Sha256Hex(c.input), c.hex);
  }
}

TEST(Sha256Test, DigestIsRawAndStable) {
  SHA256 hash;
  hash.Update("abc", 3);
  const std::string first = hash.Digest();
  EXPECT_EQ(first.size(), 32u);
  EXPECT_EQ(hash.Digest(), first);
  EXPECT_EQ(hash.DigestSize(), 32);
  EXPECT_EQ(hash.DigestSizeRef(), 32);
  EXPECT_EQ(hash.Name(), "SHA256");

  // Update after Digest is logged (once per call) and does not change the
  // digest taken; after Reset nothing is logged.
  std::vector<std::string> lines;
  // Every Android log line is captured into lines; the previous sink is restored before the
  // checks, so later output goes back to it.
  auto previous = platform::SetAndroidLogSink(
      [&](int prio, const char* tag, const char* text) { lines.push_back(text); });
  hash.Update("def", 3);
  hash.Update("ghi", 3);
  EXPECT_EQ(hash.Digest(), first);
  hash.Reset();
  hash.Update("abc", 3);
  platform::SetAndroidLogSink(previous);
  // After Reset and the same three bytes, the digest equals the first one again, which shows that
  // Reset restarted the stream.
  EXPECT_EQ(hash.Digest(), first);
  // Only the two post-finalisation Updates logged; the Update after Reset did not.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind("merkledamgaard-inl.h:", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find(" Calling Update on a MerkleDamgaard hash function after "
                          "finalization (a call to Digest) is undefined."),
            std::string::npos);
}

TEST(Sha256Test, CloneContinuesFromSameState) {
  SHA256 hash;
  hash.Update("ab", 2);
  std::unique_ptr<MerkleDamgaard> clone(hash.Clone());
  hash.Update("c", 1);
  clone->Update("c", 1);
  EXPECT_EQ(clone->Digest(), hash.Digest());
  EXPECT_EQ(Sha256Hex("abc"), absl::BytesToHexString(hash.Digest()));
}

TEST(Sha256DeathTest, CloneAfterDigestIsFatal) {
  SHA256 hash;
  hash.Digest();
  EXPECT_DEATH(delete hash.Clone(), "h_->finalized");
}

// A context that records the lengths given to Update, to check the chunking
// of large updates without touching gigabytes of memory.
struct RecordingCtx {
  std::vector<size_t>* lengths;
};
// Global so that RecInit can point each context at it; cleared at the start of the test that uses
// it.
std::vector<size_t> g_lengths;
int RecInit(RecordingCtx* c) {
  c->lengths = &g_lengths;
  return 1;
}
int RecUpdate(RecordingCtx* c, const void*, size_t len) {
  c->lengths->push_back(len);
  return 1;
}
int RecFinal(uint8_t* out, RecordingCtx*) {
  out[0] = 1;
  return 1;
}

TEST(OpenSSLHashTest, LargeUpdateIsSplitIntoGigabytePieces) {
  g_lengths.clear();
  // Digest size 4 only sizes the digest buffer; SHA256Name just supplies a name type.
  OpenSSLHash<RecordingCtx, &RecInit, &RecUpdate, &RecFinal, 64, 4, SHA256Name> h;
  const char byte = 0;
  // The recording context never reads the bytes, so a dummy pointer suffices.
  h.Update(static_cast<const void*>(&byte), (size_t{1} << 30) + 1);
  // 2^30 + 1 bytes split into one full 2^30 piece followed by a 1-byte piece.
  ASSERT_EQ(g_lengths.size(), 2u);
  EXPECT_EQ(g_lengths[0], size_t{1} << 30);
  EXPECT_EQ(g_lengths[1], 1u);
}

}  // namespace
}  // namespace security
