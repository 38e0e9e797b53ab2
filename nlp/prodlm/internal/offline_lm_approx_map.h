// Offline n-gram language model read in place from a "SANDOM00" segment:
// header, ProdLMMetaData, maximum order, then an affix structured map from
// n-grams of word ids to quantizer codes, one EqualSizeBinQuantizer per
// order. Lookup returns the longest stored prefix/suffix match and its
// decoded score. The buffer must outlive the model and start 8-byte
// aligned. A malformed segment makes the constructor report failure
// (success false, after a WARNING) instead of ending the process.
#ifndef NLP_PRODLM_INTERNAL_OFFLINE_LM_APPROX_MAP_H_
#define NLP_PRODLM_INTERNAL_OFFLINE_LM_APPROX_MAP_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "nlp/approx_map/public/structured_map.h"
#include "nlp/common/internal/quantizer.h"
#include "nlp/prodlm/internal/prod_lm_metadata.pb.h"

// "SANDOM00" read as a little-endian 64-bit value.
constexpr uint64_t kApproxMapLMFileCode = 0x30304d4f444e4153ULL;
constexpr uint64_t kDefaultSubTypeCode = 4294967296ULL;

class ApproxMapLM {
 public:
  // `data` may be null (an empty buffer). `padding_factor` must be positive.
  ApproxMapLM(const char* data, uint64_t size, int padding_factor, bool* success,
              uint64_t* bytes_consumed);
  ~ApproxMapLM();
  ApproxMapLM(const ApproxMapLM&) = delete;
  ApproxMapLM& operator=(const ApproxMapLM&) = delete;

  // Longest match among the affixes of ids[0..n). False when n is out of
  // 1 .. min(max order, 32) (nfound untouched) or nothing matches (nfound 0).
  bool Lookup(const uint32_t* ids, int n, int* nfound, float* value) const;

  const ProdLMMetaData& metadata() const { return metadata_; }
  uint32_t max_order() const { return max_order_; }
  // fingerprint_function of the serialized vocabulary description, or "".
  std::string FingerprintFunctionName() const;

 private:
  bool Load(const char* data, uint64_t size, int padding_factor,
            uint64_t* bytes_consumed);

  ProdLMMetaData metadata_;
  uint32_t max_order_ = 0;
  std::unique_ptr<nlp::StructuredMap> map_;
  std::vector<std::unique_ptr<EqualSizeBinQuantizer>> quantizers_;
};

#endif  // NLP_PRODLM_INTERNAL_OFFLINE_LM_APPROX_MAP_H_
