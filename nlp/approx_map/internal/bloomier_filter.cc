/*
 * Lookup and loading for the four Bloomier filter subtypes. Each Lookup computes a fingerprint and
 * three slots and hands them to Finish. The plain subtypes take their slots from hashes_[0..2],
 * while the one-hash subtypes split a single hash through OneHashSlots. Load chains upward: the
 * high-bits subtype calls FastBloomierFilter::Load, which calls BloomierFilter::Load, which reads
 * the shared parts, the fingerprint hash and the mask, then checks slot ranges through the virtual
 * SlotsInsideArray. CreateBloomierFilter turns a subtype number into an empty filter, ready to
 * load.
 */
#include "nlp/approx_map/public/bloomier_filter.h"

#include "base/logging.h"

namespace nlp {
bool BloomierFilter::Lookup(uint64_t key, uint64_t* code) const {
  const uint64_t fp = fingerprint_hash_(key);
  return Finish(fp, hashes_[0](key), hashes_[1](key), hashes_[2](key), code);
}

bool BloomierFilter::OneHashSlots(uint64_t key, uint64_t* s0, uint64_t* s1,
                                  uint64_t* s2) const {
  const UniversalHash& hash = hashes_[0];
  // u wraps modulo 2^64. Its high 32 bits pick the base slot t below m(), and its low 32 bits give
  // two 16-bit offsets. For example, with t = 10 and low = 0x00030005, the slots are 10, 13 and
  // 15.
  const uint64_t u = hash.a() * key + hash.b();
  const uint32_t t = static_cast<uint32_t>((u >> 32) % hash.m());
  const uint32_t low = static_cast<uint32_t>(u);
  const uint32_t slot1 = t + (low >> 16);
  const uint32_t slot2 = t + (low & 0xFFFF);
  *s0 = t;
  *s1 = slot1;
  *s2 = slot2;
  // Only the offset slots can pass the end, because t stays below m(), which SlotsInsideArray
  // compared with addresses() at load time.
  const uint64_t size = array_->addresses();
  return slot1 < size && slot2 < size;
}

bool FastOneHashBloomierFilter::Lookup(uint64_t key, uint64_t* code) const {
  uint64_t s0, s1, s2;
  if (!OneHashSlots(key, &s0, &s1, &s2)) return false;
  return Finish(fingerprint_hash_(key), s0, s1, s2, code);
}

bool FastOneHashUseHighBitsBloomierFilter::Lookup(uint64_t key, uint64_t* code) const {
  uint64_t s0, s1, s2;
  if (!OneHashSlots(key, &s0, &s1, &s2)) return false;
  // The fingerprint is the key shifted right by 10 rather than fingerprint_hash_, and the mask in
  // Finish keeps only its low bits.
  return Finish(key >> 10, s0, s1, s2, code);
}

bool BloomierFilter::IncreaseFalsePositiveRate(int bits) {
  // The mask may lose no more bits than false_positive_rate_ counts, and increased_ allows one
  // successful call.
  if (false_positive_rate_ < bits) {
    LOG(WARNING) << "Can't have a negative false positive rate.";
    return false;
  }
  if (increased_) {
    LOG(WARNING) << "Can't call IncreaseFalsePositiveRate " << " more than once.";
    return false;
  }
  // A negative count or one of 64 and more would be an undefined shift.
  if (bits < 0 || bits >= 64) {
    LOG(WARNING) << "Can't increase the false positive rate by " << bits << " bits.";
    return false;
  }
  // Each shift drops one high mask bit, so Finish compares fewer bits. For example, 0x3FF shifted
  // by 2 becomes 0xFF.
  fingerprint_mask_ >>= bits;
  LOG(INFO) << "reduced fingerprint_mask_ = " << fingerprint_mask_;
  increased_ = true;
  return true;
}

bool BloomierFilter::Load(approx_map::InputReader* reader, int padding_factor) {
  CHECK(reader != nullptr);
  if (!LoadHeaderArrayAndHashes(reader, padding_factor)) return false;
  if (!fingerprint_hash_.Load(reader, padding_factor)) {
    LOG(WARNING) << "Failed to load fingerprint parameters.";
    return false;
  }
  if (!reader->Read(&fingerprint_mask_, sizeof(fingerprint_mask_))) {
    LOG(WARNING) << "Failed to read fingerprint_mask";
    return false;
  }
  // The 8-byte mask forms its own padded block.
  if (!approx_map::SkipPadding(reader, padding_factor, 8)) return false;
  // Run last because it needs both the hashes and the array loaded.
  if (!SlotsInsideArray()) {
    LOG(WARNING) << "Bloomier filter hashes reach outside its array.";
    return false;
  }
  return true;
}

bool BloomierFilter::SlotsInsideArray() const {
  // Three independent hashes pick the three slots, so all three moduli are checked.
  return HashesBelow(3, array_->addresses());
}

bool FastOneHashBloomierFilter::SlotsInsideArray() const {
  // The one-hash subtypes use only hashes_[0]. Their offset slots are checked per lookup in
  // OneHashSlots.
  return HashesBelow(1, array_->addresses());
}

bool FastBloomierFilter::Load(approx_map::InputReader* reader, int padding_factor) {
  if (!BloomierFilter::Load(reader, padding_factor)) {
    LOG(WARNING) << "Failed to load BloomierFilter.";
    return false;
  }
  // Null when the loaded array is not the fast kind, which fails the whole load.
  fast_array_ = dynamic_cast<const FastApproxVarWidthArray*>(array_.get());
  if (fast_array_ == nullptr) {
    LOG(WARNING) << "Failed to cast to FastApproxVarWidthArray.";
    return false;
  }
  return true;
}

bool FastOneHashUseHighBitsBloomierFilter::Load(approx_map::InputReader* reader,
                                                int padding_factor) {
  if (!FastBloomierFilter::Load(reader, padding_factor)) {
    LOG(WARNING) << "Failed to load base class data.";
    return false;
  }
  if (!reader->Read(&max_table_index_bits_, sizeof(max_table_index_bits_))) {
    LOG(WARNING) << "Failed to read max_table_index_bits_ from file.";
    return false;
  }
  // The 4-byte field is padded alone, for example 4 bytes with factor 8.
  return approx_map::SkipPadding(reader, padding_factor, 4);
}

std::unique_ptr<BloomierFilter> CreateBloomierFilter(int subtype) {
  switch (subtype) {
    case BloomierFilter::kBloomierFilter:
      return std::make_unique<BloomierFilter>();
    case BloomierFilter::kFastBloomierFilter:
      return std::make_unique<FastBloomierFilter>();
    case BloomierFilter::kFastOneHashBloomierFilter:
      return std::make_unique<FastOneHashBloomierFilter>();
    case BloomierFilter::kFastOneHashUseHighBitsBloomierFilter:
      return std::make_unique<FastOneHashUseHighBitsBloomierFilter>();
    // Subtypes outside 1..4 yield null, for the caller to reject.
    default:
      return nullptr;
  }
}

}  // namespace nlp
