// Word ids of the offline language models: Thumbprint of the (optionally
// digit-masked) word folded into 5 .. 2^num_bits - 1; ids 0 to 4 are
// reserved (0 "<S>", 1 "</S>"). Configured by a serialized
// nlp.FingerprintVocabInfoProtocol, so ids match the model's own.
#ifndef NLP_COMMON_INTERNAL_WORDID_SIMPLE_FINGERPRINT_MAP_H_
#define NLP_COMMON_INTERNAL_WORDID_SIMPLE_FINGERPRINT_MAP_H_

#include <cstdint>
#include <string>

#include "absl/strings/string_view.h"

class WordIdMapBase {
 public:
  virtual ~WordIdMapBase() = default;
  virtual bool Initialize(const std::string& spec) = 0;
  virtual uint32_t WordId(absl::string_view word) const = 0;
  // Slots kept so that the interface keeps its order of virtual functions;
  // nothing calls them.
  virtual int Unused1() const { return 0; }
  virtual int Unused2() const { return 0; }
};

class WordIdSimpleFingerprintMap : public WordIdMapBase {
 public:
  // Fatal when Initialize(spec) refuses the spec.
  explicit WordIdSimpleFingerprintMap(const std::string& spec);
  WordIdSimpleFingerprintMap() = default;

  // False (after an ERROR line) for a spec that does not parse, a bit count
  // outside 3..32 or a fingerprint function other than "Thumbprint".
  bool Initialize(const std::string& spec) override;
  uint32_t WordId(absl::string_view word) const override;

 private:
  bool mask_digits_ = true;
  int num_bits_ = 31;
  uint32_t max_id_ = 0x7FFFFFFF;
};

#endif  // NLP_COMMON_INTERNAL_WORDID_SIMPLE_FINGERPRINT_MAP_H_
