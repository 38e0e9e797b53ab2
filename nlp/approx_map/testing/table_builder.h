// Writers of approximate tables and table sets for 64-bit keys with small
// codes 0 .. max_code, in the file format the approximate-map loaders read:
// Bloomier filters (all four subtypes) solved by hypergraph peeling, unary
// Bloom filters grown until every stored key reads back its exact code (they
// suit few codes; growth is capped), and exact test tables. Output is
// deterministic for a given seed.
#ifndef NLP_APPROX_MAP_TESTING_TABLE_BUILDER_H_
#define NLP_APPROX_MAP_TESTING_TABLE_BUILDER_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "nlp/approx_map/testing/segment_writer.h"

namespace nlp::fixtures {

enum class TableKind {
  kBloomier1,  // three universal hashes, fingerprint hash
  kBloomier2,  // as 1, fast array
  kBloomier3,  // one hash for the three slots, fingerprint hash
  kBloomier4,  // one hash, fingerprint = key >> 10
  kUnary,
  kTest,
};

struct TableOptions {
  TableKind kind = TableKind::kBloomier2;
  // Bloomier: fingerprint bits on top of the code bits. Unary: hash bits that
  // prove membership.
  int fingerprint_bits = 12;
  // Unary: set bits per code step.
  int misassignment_bits = 2;
  // Tables per set; a power of two. A key goes to table (low 32 bits) & (n-1).
  int tables_per_set = 1;
  // Array cells per key of the Bloomier filters (peeling needs > 1.222).
  double cells_per_key = 1.23;
  uint64_t seed = 0x5eed;
};

struct TableStats {
  uint64_t keys = 0;
  uint64_t payload_bits = 0;  // array storage of every table
  int code_bits = 0;          // bits that hold the codes 0 .. max_code
  // Chance that an absent key reads as present, as the parameters promise it
  // (Bloomier: (max_code+1)/2^width; unary: fill^fingerprint_bits; test: 0).
  double promised_false_positive_rate = 0;
  int attempts = 0;
};

using KeyCodes = std::vector<std::pair<uint64_t, uint64_t>>;

// Writes one table (type word, subtype, body). False when the keys hold one
// key twice with different codes or the construction does not converge.
bool WriteTable(const KeyCodes& keys, uint64_t max_code, const TableOptions& options,
                SegmentWriter* out, TableStats* stats);

// Writes a table set: the keys split by their low bits over
// options.tables_per_set tables.
bool WriteTableSet(const KeyCodes& keys, uint64_t max_code,
                   const TableOptions& options, SegmentWriter* out, TableStats* stats);

// Number of bits that hold every value 0 .. max_code (at least 1).
int BitsFor(uint64_t max_code);

}  // namespace nlp::fixtures

#endif  // NLP_APPROX_MAP_TESTING_TABLE_BUILDER_H_
