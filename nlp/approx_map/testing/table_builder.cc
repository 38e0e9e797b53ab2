/*
 * Builds the lookup tables that approximate maps read from (64-bit key, code) pairs: a Bloomier
 * filter of four subtypes, a unary Bloom filter or an exact test table, each as a type pair, a
 * 28-byte header, an array record and the hash functions. WriteTableSet splits the keys over a
 * power-of-two number of tables by their low bits and calls WriteTable for each with a derived
 * seed; WriteTable removes repeated pairs, checks codes and dispatches on the kind. Hashes are
 * affine maps modulo m drawn from a seeded mt19937_64, so equal options give equal bytes. Key
 * counts, payload bits and attempts accumulate in stats.
 */
#include "nlp/approx_map/testing/table_builder.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <random>

#include "base/logging.h"

namespace nlp::fixtures {
namespace {

struct Hash {
  uint64_t a, b, m;
  // a * key + b wraps modulo 2^64 before the reduction modulo m.
  uint64_t operator()(uint64_t key) const { return (a * key + b) % m; }
};

Hash RandomHash(std::mt19937_64* rng, uint64_t m) {
  // Forcing the multiplier odd makes key to a * key a bijection modulo 2^64.
  return Hash{(*rng)() | 1, (*rng)(), m};
}

void WriteHash(const Hash& hash, SegmentWriter* out) {
  out->U64(hash.a);
  out->U64(hash.b);
  out->U64(hash.m);
  // Three 8-byte words form a 24-byte block.
  out->Pad(24);
}

// Fields are 4 + 4 + 4 + 8 + 8 = 28 bytes; the second word is always 0.
void WriteHeader(int32_t fpr, int32_t mis, uint64_t num_keys, uint64_t max_code,
                 SegmentWriter* out) {
  out->I32(fpr);
  out->I32(0);
  out->I32(mis);
  out->U64(num_keys);
  out->U64(max_code);
  out->Pad(28);
}

// Array record: type, geometry, the storage words, trailer.
void WriteArray(int32_t type, uint64_t addresses, uint32_t width,
                const std::vector<uint64_t>& words, SegmentWriter* out) {
  // The type word is padded alone, then a 28-byte geometry block in the layout VarWidthArray::Load
  // reads, with cell width 64 and its log 6.
  out->I32(type);
  out->Pad(4);
  out->U64(addresses);
  out->U32(width);
  out->U64(words.size());
  out->U32(64);
  out->U32(6);
  out->Pad(28);
  // With a padding factor of 1 the loader moves to an 8-byte boundary before
  // using the words in place; the writer mirrors it.
  if (out->padding_factor() == 1) out->AlignTo8();
  for (uint64_t word : words) out->U64(word);
  out->U32(0);                                                    // padding
  // Width 10 gives mask 1023; width 64 takes all ones to avoid shifting by 64.
  out->U64(width >= 64 ? ~uint64_t{0} : (uint64_t{1} << width) - 1);  // mask
  out->U64(0);                                                    // ones
  // Padding covers storage and the 20-byte trailer, not the alignment bytes, matching the loader's
  // count.
  out->Pad(8 * words.size() + 20);
}

// Element i starts at bit i * width: with width 10, element 6 starts at bit 60 of word 0 and
// spills 6 bits into word 1.
void SetElement(std::vector<uint64_t>* words, uint64_t i, uint32_t width, uint64_t v) {
  const uint64_t p = i * width;
  const uint64_t k = p / 64, offset = p % 64;
  const uint64_t mask = width >= 64 ? ~uint64_t{0} : (uint64_t{1} << width) - 1;
  v &= mask;
  (*words)[k] = ((*words)[k] & ~(mask << offset)) | (v << offset);
  // The spilled high bits go to the low end of word k + 1, which must exist.
  if (offset + width > 64) {
    const uint64_t spill = offset + width - 64;
    const uint64_t high_mask = (uint64_t{1} << spill) - 1;
    (*words)[k + 1] = ((*words)[k + 1] & ~high_mask) | (v >> (64 - offset));
  }
}

uint64_t GetElement(const std::vector<uint64_t>& words, uint64_t i, uint32_t width) {
  const uint64_t p = i * width;
  const uint64_t k = p / 64, offset = p % 64;
  // Inverse of SetElement: low bits from word k, the rest from word k + 1 when the element crosses
  // a word.
  uint64_t v = words[k] >> offset;
  if (offset + width > 64) v |= words[k + 1] << (64 - offset);
  return width >= 64 ? v : v & ((uint64_t{1} << width) - 1);
}

// ---- Bloomier filters -----------------------------------------------------

struct BloomierPlan {
  int subtype;
  // Equals modulus + 0xFFFF for subtypes 3 and 4 so the 16-bit slot offsets stay inside the array.
  uint64_t cells;       // array elements
  uint64_t modulus;     // of the slot hashes
  // Three slot hashes for subtypes 1 and 2, one for subtypes 3 and 4.
  std::vector<Hash> hashes;
  Hash fingerprint{1, 0, ~uint64_t{0}};
};

// The slots of a key with odd multiplicity (1 or 3 of them): the others
// cancel in the XOR. Returns their count.
int Slots(const BloomierPlan& plan, uint64_t key, uint64_t slots[3]) {
  uint64_t s[3];
  // Subtypes 1 and 2 draw three independent slots; the others take a base from the high half of
  // one affine hash and add two 16-bit offsets from its low half.
  if (plan.subtype <= 2) {
    for (int i = 0; i < 3; ++i) s[i] = plan.hashes[i](key);
  } else {
    const Hash& h = plan.hashes[0];
    const uint64_t u = h.a * key + h.b;
    const uint32_t t = static_cast<uint32_t>((u >> 32) % h.m);
    const uint32_t low = static_cast<uint32_t>(u);
    s[0] = t;
    s[1] = static_cast<uint32_t>(t + (low >> 16));
    s[2] = static_cast<uint32_t>(t + (low & 0xFFFF));
  }
  // Two equal slots cancel in the XOR: {5, 5, 9} leaves only 9, and three equal slots leave that
  // one slot.
  if (s[0] == s[1] && s[1] == s[2]) {
    slots[0] = s[0];
    return 1;
  }
  if (s[0] == s[1]) { slots[0] = s[2]; return 1; }
  if (s[0] == s[2]) { slots[0] = s[1]; return 1; }
  if (s[1] == s[2]) { slots[0] = s[0]; return 1; }
  std::copy(s, s + 3, slots);
  return 3;
}

uint64_t Fingerprint(const BloomierPlan& plan, uint64_t key) {
  // Subtype 4 takes the key's bits above the low 10 as its fingerprint instead of hashing.
  return plan.subtype == 4 ? key >> 10 : plan.fingerprint(key);
}

// Peels the 3-hypergraph of keys over cells; on success fills `order` with
// (key index, cell) in peeling order.
bool Peel(const BloomierPlan& plan, const KeyCodes& keys,
          std::vector<std::pair<uint32_t, uint64_t>>* order) {
  const uint64_t cells = plan.cells;
  // count is how many keys touch a cell and xor_index the XOR of their indices, so a cell with
  // count 1 names its only key.
  std::vector<uint32_t> count(cells, 0), xor_index(cells, 0);
  std::vector<uint64_t> slot_buffer(keys.size() * 3);
  std::vector<uint8_t> slot_count(keys.size());
  for (uint32_t i = 0; i < keys.size(); ++i) {
    slot_count[i] = Slots(plan, keys[i].first, &slot_buffer[3 * i]);
    for (int j = 0; j < slot_count[i]; ++j) {
      const uint64_t cell = slot_buffer[3 * i + j];
      // A slot beyond the array fails this attempt.
      if (cell >= cells) return false;
      ++count[cell];
      xor_index[cell] ^= i;
    }
  }
  std::vector<uint64_t> queue;
  for (uint64_t c = 0; c < cells; ++c) {
    if (count[c] == 1) queue.push_back(c);
  }
  order->clear();
  while (!queue.empty()) {
    const uint64_t cell = queue.back();
    queue.pop_back();
    // A queued cell may have lost its last key since; such stale entries are skipped.
    if (count[cell] != 1) continue;
    const uint32_t i = xor_index[cell];
    order->emplace_back(i, cell);
    // Taking the key out of all its cells can leave further cells with one key, which join the
    // queue.
    for (int j = 0; j < slot_count[i]; ++j) {
      const uint64_t c = slot_buffer[3 * i + j];
      --count[c];
      xor_index[c] ^= i;
      if (count[c] == 1) queue.push_back(c);
    }
  }
  // Succeeds only when every key was peeled; otherwise the attempt fails.
  return order->size() == keys.size();
}

bool WriteBloomier(const KeyCodes& keys, uint64_t max_code, const TableOptions& options,
                   int subtype, SegmentWriter* out, TableStats* stats) {
  // Fewer bits than the codes need would store truncated codes.
  if (options.fingerprint_bits < 0) {
    LOG(ERROR) << "Negative fingerprint bits.";
    return false;
  }
  // 8 fingerprint bits and max_code 5 (3 bits) give width 11.
  const uint32_t width = static_cast<uint32_t>(options.fingerprint_bits + BitsFor(max_code));
  // Subtype 1 is written as array type 1, allowing 64 bits; the others as type 2, which the fast
  // array loader caps at 56.
  if (width > (subtype == 1 ? 64u : 56u)) {
    LOG(ERROR) << "Bloomier element width " << width << " too large.";
    return false;
  }
  std::mt19937_64 rng(options.seed);
  // Subtypes 3 and 4 reserve 0xFFFF extra cells for the offsets added to the base slot.
  const uint64_t span = subtype <= 2 ? 0 : 0xFFFF;
  double factor = options.cells_per_key;
  BloomierPlan plan;
  plan.subtype = subtype;
  std::vector<std::pair<uint32_t, uint64_t>> order;
  bool peeled = false;
  int attempt = 0;
  for (; attempt < 40 && !peeled; ++attempt) {
    // The cell factor grows by 5 % every fourth attempt, at most 9 times over the 40 attempts.
    if (attempt > 0 && attempt % 4 == 0) factor *= 1.05;
    const uint64_t wanted =
        static_cast<uint64_t>(std::ceil(factor * keys.size())) + 16;
    plan.modulus = wanted > span + 1 ? wanted - span : 1;
    plan.cells = plan.modulus + span;
    plan.hashes.clear();
    const int num_hashes = subtype <= 2 ? 3 : 1;
    // Every attempt draws fresh hashes from the same generator, so retries differ yet the whole
    // run depends only on the seed.
    for (int i = 0; i < num_hashes; ++i) plan.hashes.push_back(RandomHash(&rng, plan.modulus));
    plan.fingerprint = RandomHash(&rng, ~uint64_t{0});
    peeled = Peel(plan, keys, &order);
  }
  if (!peeled) {
    LOG(ERROR) << "Bloomier filter construction did not converge.";
    return false;
  }
  std::vector<uint64_t> words((plan.cells * width + 63) / 64, 0);
  const uint64_t mask = width >= 64 ? ~uint64_t{0} : (uint64_t{1} << width) - 1;
  // In reverse peeling order a key's own cell was not used by any key still to be assigned, so
  // once set, none of its slots change again and their XOR keeps its value.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    const uint64_t key = keys[it->first].first;
    const uint64_t code = keys[it->first].second;
    uint64_t slots[3];
    const int n = Slots(plan, key, slots);
    uint64_t others = 0;
    for (int j = 0; j < n; ++j) {
      if (slots[j] != it->second) others ^= GetElement(words, slots[j], width);
    }
    // Slots are chosen so that the XOR of a key's slots, masked to width, equals (fingerprint XOR
    // code) masked the same way.
    SetElement(&words, it->second, width, ((Fingerprint(plan, key) ^ code) ^ others) & mask);
  }
  // The leading pair is (0, subtype) for Bloomier filters, (2, 0) for unary and (4, 0) for test
  // tables.
  out->I32(0);
  out->I32(subtype);
  out->Pad(8);
  WriteHeader(options.fingerprint_bits, 0, keys.size(), max_code, out);
  WriteArray(subtype == 1 ? 1 : 2, plan.cells, width, words, out);
  out->I32(static_cast<int32_t>(plan.hashes.size()));
  out->Pad(4);
  for (const Hash& hash : plan.hashes) WriteHash(hash, out);
  WriteHash(plan.fingerprint, out);
  out->U64(mask);
  out->Pad(8);
  // Subtype 4 ends with one extra zero word in its own padded block.
  if (subtype == 4) {
    out->U32(0);
    out->Pad(4);
  }
  stats->keys += keys.size();
  stats->payload_bits += words.size() * 64;
  // An absent key matches with chance (max_code + 1) / 2^width: width 11 with max_code 5 gives 6 /
  // 2048.
  stats->promised_false_positive_rate =
      static_cast<double>(max_code + 1) / std::ldexp(1.0, width);
  // The loop increments after its last try too, so attempt equals the number of tries.
  stats->attempts += attempt;
  return true;
}

// ---- Unary Bloom filters --------------------------------------------------

bool WriteUnary(const KeyCodes& keys, uint64_t max_code, const TableOptions& options,
                SegmentWriter* out, TableStats* stats) {
  const int fpr = options.fingerprint_bits;
  const int mis = options.misassignment_bits;
  // Both bit counts must be at least 1 and codes at most 4096.
  if (fpr < 1 || mis < 1 || max_code > 4096) {
    LOG(ERROR) << "Unsupported unary filter parameters.";
    return false;
  }
  // A key with code c sets its first fpr + c * mis hashed bits: fpr 4 and mis 2 give 10 bits for
  // code 3 and 14 hashes for max_code 5.
  const uint64_t num_hashes = fpr + max_code * mis;
  uint64_t set_bits = 0;
  for (const auto& key : keys) set_bits += fpr + key.second * mis;
  std::mt19937_64 rng(options.seed);
  // A half-full filter first; grown until no stored key reads a larger code,
  // at most about twenty-fold: beyond that the codes need more
  // misassignment bits (or a Bloomier filter).
  double bits_per_set_bit = 1.0 / std::log(2.0);
  for (int attempt = 1; attempt <= 15; ++attempt) {
    const uint64_t bits =
        std::max<uint64_t>(64, static_cast<uint64_t>(std::ceil(bits_per_set_bit * set_bits)));
    std::vector<uint64_t> words((bits + 63) / 64, 0);
    std::vector<Hash> hashes;
    // Fresh hashes each attempt, reduced modulo the new bit count.
    for (uint64_t i = 0; i < num_hashes; ++i) hashes.push_back(RandomHash(&rng, bits));
    for (const auto& key : keys) {
      for (uint64_t i = 0; i < fpr + key.second * mis; ++i) {
        const uint64_t bit = hashes[i](key.first);
        words[bit / 64] |= uint64_t{1} << (bit % 64);
      }
    }
    auto test = [&](uint64_t bit) { return (words[bit / 64] >> (bit % 64)) & 1; };
    bool exact = true;
    for (const auto& key : keys) {
      const uint64_t end = fpr + key.second * mis;
      // A lookup reads the run of set bits from hash 0; fpr 4, mis 2, code 3 end at 10, and if
      // bits 10 and 11 are also set but 12 is not, i is 12 and (12 - 4) / 2 = 4, so the filter is
      // rejected.
      if (end < num_hashes && test(hashes[end](key.first))) {
        // The run would continue past this key's bits only if all the next
        // `mis` bits were set; check them all.
        uint64_t i = end;
        while (i < num_hashes && test(hashes[i](key.first))) ++i;
        if ((i - fpr) / mis != key.second) {
          exact = false;
          break;
        }
      }
    }
    if (!exact) {
      // Each failure enlarges the filter by a quarter and retries with new hashes.
      bits_per_set_bit *= 1.25;
      continue;
    }
    uint64_t ones = 0;
    for (uint64_t word : words) ones += __builtin_popcountll(word);
    out->I32(2);
    out->I32(0);
    out->Pad(8);
    WriteHeader(fpr, mis, keys.size(), max_code, out);
    // Array type 3: `bits` elements of width 1.
    WriteArray(3, bits, 1, words, out);
    // All num_hashes hashes are written, including those only higher codes use.
    out->I32(static_cast<int32_t>(num_hashes));
    out->Pad(4);
    for (const Hash& hash : hashes) WriteHash(hash, out);
    stats->keys += keys.size();
    stats->payload_bits += words.size() * 64;
    stats->promised_false_positive_rate =
        std::pow(static_cast<double>(ones) / static_cast<double>(bits), fpr);
    stats->attempts += attempt;
    return true;
  }
  LOG(ERROR) << "Unary filter cannot hold these codes exactly: use more "
                "misassignment bits, fewer codes or a Bloomier filter.";
  return false;
}

// ---- Exact tables ---------------------------------------------------------

bool WriteTest(const KeyCodes& keys, uint64_t max_code, SegmentWriter* out,
               TableStats* stats) {
  // Stores the raw pairs, 16 bytes each, so no absent key can match.
  out->I32(4);
  out->I32(0);
  out->Pad(8);
  WriteHeader(0, 0, keys.size(), max_code, out);
  for (const auto& key : keys) {
    out->U64(key.first);
    out->U64(key.second);
  }
  out->Pad(16 * keys.size());
  stats->keys += keys.size();
  stats->payload_bits += 128 * keys.size();
  stats->promised_false_positive_rate = 0;
  stats->attempts += 1;
  return true;
}

// Sorted, without repeated keys; false for one key with two codes.
bool Normalise(const KeyCodes& keys, KeyCodes* unique) {
  *unique = keys;
  // Sorting places equal keys side by side; std::unique drops exact repeated pairs, so (7, 2)
  // twice is kept once while (7, 2) with (7, 3) fails below.
  std::sort(unique->begin(), unique->end());
  unique->erase(std::unique(unique->begin(), unique->end()), unique->end());
  for (size_t i = 1; i < unique->size(); ++i) {
    if ((*unique)[i].first == (*unique)[i - 1].first) {
      LOG(ERROR) << "Key " << (*unique)[i].first << " stored with two codes.";
      return false;
    }
  }
  return true;
}

}  // namespace

int BitsFor(uint64_t max_code) {
  // At least one bit, even for max_code 0: 5 needs 3 bits, 8 needs 4 and all ones 64.
  int bits = 1;
  while (bits < 64 && (max_code >> bits) != 0) ++bits;
  return bits;
}

bool WriteTable(const KeyCodes& keys, uint64_t max_code, const TableOptions& options,
                SegmentWriter* out, TableStats* stats) {
  KeyCodes unique;
  if (!Normalise(keys, &unique)) return false;
  for (const auto& key : unique) {
    if (key.second > max_code) {
      LOG(ERROR) << "Code " << key.second << " above max_code " << max_code;
      return false;
    }
  }
  switch (options.kind) {
    case TableKind::kBloomier1:
      return WriteBloomier(unique, max_code, options, 1, out, stats);
    case TableKind::kBloomier2:
      return WriteBloomier(unique, max_code, options, 2, out, stats);
    case TableKind::kBloomier3:
      return WriteBloomier(unique, max_code, options, 3, out, stats);
    case TableKind::kBloomier4:
      return WriteBloomier(unique, max_code, options, 4, out, stats);
    case TableKind::kUnary:
      return WriteUnary(unique, max_code, options, out, stats);
    case TableKind::kTest:
      return WriteTest(unique, max_code, out, stats);
  }
  // Reached only for a kind value outside the cases above.
  return false;
}

bool WriteTableSet(const KeyCodes& keys, uint64_t max_code,
                   const TableOptions& options, SegmentWriter* out, TableStats* stats) {
  // Set before the table count is checked, so it holds even when this fails.
  stats->code_bits = BitsFor(max_code);
  const uint32_t num_tables = static_cast<uint32_t>(options.tables_per_set);
  // A power of two shares no bit with itself minus one: 4 & 3 is 0, 6 & 5 is 4.
  if (num_tables == 0 || (num_tables & (num_tables - 1)) != 0) {
    LOG(ERROR) << "tables_per_set must be a power of two.";
    return false;
  }
  std::vector<KeyCodes> split(num_tables);
  for (const auto& key : keys) {
    // The low key bits pick the table: with 4 tables a key ending in binary 0110 goes to table 2.
    split[static_cast<uint32_t>(key.first) & (num_tables - 1)].push_back(key);
  }
  out->U32(num_tables);
  out->Pad(4);
  // An absent key picks any table with the same chance: the set's rate is
  // the mean of the tables' rates.
  double rate_sum = 0;
  for (uint32_t i = 0; i < num_tables; ++i) {
    out->U32(i);
    out->Pad(4);
    TableOptions table_options = options;
    // Each table index gets its own seed, so tables of one set draw different hashes.
    table_options.seed = options.seed + 0x9E3779B97F4A7C15ULL * (i + 1);
    if (!WriteTable(split[i], max_code, table_options, out, stats)) return false;
    // WriteTable overwrites the promised rate, so it is collected right after each call.
    rate_sum += stats->promised_false_positive_rate;
  }
  stats->promised_false_positive_rate = rate_sum / num_tables;
  return true;
}

}  // namespace nlp::fixtures
