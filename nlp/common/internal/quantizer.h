// Scalar quantizers of language-model scores. EqualSizeBinQuantizer splits
// [0, max] into 2^nbits - 1 equal bins: Encode rounds to the nearest bin,
// Decode returns code * bin size (single precision).
#ifndef NLP_COMMON_INTERNAL_QUANTIZER_H_
#define NLP_COMMON_INTERNAL_QUANTIZER_H_

#include <cstdint>

class Quantizer {
 public:
  virtual ~Quantizer() = default;
  virtual void Init(float max, int nbits) = 0;
  virtual bool IsInitialized() const = 0;
  virtual float max() const = 0;
  virtual int nbits() const = 0;
  virtual uint32_t Encode(float x) const = 0;
  virtual float Decode(uint32_t i) const = 0;
};

class EqualSizeBinQuantizer : public Quantizer {
 public:
  // Fatal unless max >= 0 and 1 <= nbits <= 32; callers holding values from
  // a file check them with ValidParameters first.
  void Init(float max, int nbits) override;
  bool IsInitialized() const override { return nbits_ != 0; }
  float max() const override { return max_; }
  int nbits() const override { return nbits_; }
  uint32_t Encode(float x) const override;
  // Fatal for a code above max_encoded().
  float Decode(uint32_t i) const override;

  uint32_t max_encoded() const { return max_encoded_; }
  static bool ValidParameters(float max, int nbits) {
    return max >= 0.0 && nbits > 0 && nbits <= 32;
  }

 private:
  float max_ = 0;
  int nbits_ = 0;
  uint32_t max_encoded_ = 0;
  float bin_size_ = 0;
};

#endif  // NLP_COMMON_INTERNAL_QUANTIZER_H_
