/*
 * Turns words into ids in 5..max_id_. Initialize reads num_bits, mask_digits and the fingerprint
 * function name from a serialized FingerprintVocabInfoProtocol. WordId then masks digits if asked,
 * hashes with Thumbprint and seed 0, and folds the hash above the reserved ids. A
 * default-constructed map keeps 31 bits with masking on.
 */
#include "nlp/common/internal/wordid_simple_fingerprint_map.h"

#include <algorithm>

#include "base/log_escape.h"
#include "base/logging.h"
#include "nlp/common/internal/fingerprint_vocab_info.pb.h"
#include "nlp/common/internal/thumbprint.h"

WordIdSimpleFingerprintMap::WordIdSimpleFingerprintMap(const std::string& spec) {
  CHECK(Initialize(spec)) << "Initialization failed.";
}

bool WordIdSimpleFingerprintMap::Initialize(const std::string& spec) {
  nlp::FingerprintVocabInfoProtocol info;
  if (!info.ParseFromString(spec)) {
    LOG(ERROR) << "Failed to parse spec string: " << base::EscapeForLog(spec)
               << " Only serialized string of FingerprintVocabInfoProtocol is supported.";
    return false;
  }
  mask_digits_ = info.mask_digits();
  num_bits_ = info.num_bits();
  if (num_bits_ <= 0 || num_bits_ > 32) {
    LOG(ERROR) << "Invalid number of bits for fingerprint: " << num_bits_;
    return false;
  }
  if (info.fingerprint_function() != "Thumbprint") {
    LOG(ERROR) << "Invalid fingerprinting function, only 'Thumbprint' defined in "
                  "'nlp/morva/base/hash' is used.";
    return false;
  }
  // A 32-bit shift by 32 is undefined, so 32 bits is special-cased.
  max_id_ = num_bits_ == 32 ? 0xFFFFFFFFu : (uint32_t{1} << num_bits_) - 1;
  // Ids 0..4 are reserved: 3 bits gives max_id_ 7 and ids 5 to 7, while 2 bits gives 3 and is
  // refused.
  if (max_id_ <= 4) {
    LOG(ERROR) << "Number of bits for fingerprint insufficient to avoid collisions "
                  "with reserved ids.";
    return false;
  }
  return true;
}

uint32_t WordIdSimpleFingerprintMap::WordId(absl::string_view word) const {
  std::string w(word);
  if (mask_digits_) {
    const auto digits =
        std::count_if(w.begin(), w.end(), [](char c) { return c >= '0' && c <= '9'; });
    // Only words with two or more digits are masked: "a1" keeps its digit, while "3.14" becomes
    // "#.##".
    if (digits >= 2) {
      std::replace_if(w.begin(), w.end(), [](char c) { return c >= '0' && c <= '9'; },
                      '#');
    }
  }
  VLOG(2) << "processed word: " << w;
  const uint64_t h = Thumbprint(w.data(), w.size(), 0);
  // h % (max_id_ - 4) lies in 0..max_id_-5, so the id lies in 5..max_id_; with 31 bits the divisor
  // is 2147483643.
  return static_cast<uint32_t>(5 + h % (uint64_t{max_id_} - 4));
}
