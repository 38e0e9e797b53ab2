/*
 * Reads approximate tables from a reader in a fixed order. A set starts with a count word, then
 * each entry is an index word followed by one table. A table is a type word and a subtype word,
 * after which the matching ApproxTable is created and reads its own body from the same reader.
 * Padding is skipped after each header group, so each read depends on where the previous one left
 * the reader. Any failure logs a warning and yields null or an empty set.
 */
#include "nlp/approx_map/internal/approx_builder_util_loader.h"

#include "base/logging.h"
#include "nlp/approx_map/internal/test_table.h"
#include "nlp/approx_map/internal/unary_bloom_filter.h"
#include "nlp/approx_map/public/bloomier_filter.h"

namespace nlp {

std::unique_ptr<ApproxTable> LoadTable(approx_map::InputReader* reader,
                                       int padding_factor) {
  CHECK(reader != nullptr);
  int32_t table_type = 0, subtype = 0;
  if (!reader->Read(&table_type, sizeof(table_type))) {
    LOG(WARNING) << "Failed to read table_type.";
    return nullptr;
  }
  if (!reader->Read(&subtype, sizeof(subtype))) {
    LOG(WARNING) << "Failed to read subtype.";
    return nullptr;
  }
  // Padding follows the 8 bytes of the two type words.
  if (!approx_map::SkipPadding(reader, padding_factor, 8)) return nullptr;
  std::unique_ptr<ApproxTable> table;
  switch (table_type) {
    case ApproxTable::kBloomierFilter:
      // A null result means the subtype is not a known BloomierFilter variant.
      table = CreateBloomierFilter(subtype);
      if (table == nullptr) {
        LOG(WARNING) << "Unrecognized Subtype of BloomierFilter.";
        LOG(WARNING) << "Failed to initialize ApproxTable.";
        return nullptr;
      }
      break;
    case ApproxTable::kTestTable:
      table = std::make_unique<TestTable>();
      break;
    case ApproxTable::kUnaryBloomFilter:
      table = std::make_unique<UnaryBloomFilter>();
      break;
    default:
      LOG(WARNING) << "Unknown ApproxTable implementation: " << table_type;
      return nullptr;
  }
  // The new table reads its body from the current reader position, given the same padding factor.
  if (!table->Load(reader, padding_factor)) {
    LOG(WARNING) << "Failed to load data into ApproxTable.";
    return nullptr;
  }
  return table;
}

ApproxTableSet LoadTableSet(approx_map::InputReader* reader, int padding_factor,
                            uint32_t* mask) {
  CHECK(reader != nullptr);
  uint32_t num_tables = 0;
  if (!reader->Read(&num_tables, sizeof(num_tables))) {
    LOG(WARNING) << "Could not read num_tables.";
    return {};
  }
  if (!approx_map::SkipPadding(reader, padding_factor, 4)) return {};
  if (num_tables == 0) {
    LOG(WARNING) << "No ApproxTables in ApproxMap.";
    return {};
  }
  // Every entry takes at least its index and the table's type words: a count
  // beyond that is malformed and must not size an allocation.
  if (num_tables > reader->remaining() / 12) {
    LOG(WARNING) << "Too many ApproxTables for the bytes left: " << num_tables;
    return {};
  }
  // Slots start null so the check below can tell filled slots from empty ones.
  ApproxTableSet tables(num_tables);
  for (uint32_t i = 0; i < num_tables; ++i) {
    uint32_t index = 0;
    if (!reader->Read(&index, sizeof(index))) {
      LOG(WARNING) << "Failed to read ApproxTable index.";
      return {};
    }
    if (!approx_map::SkipPadding(reader, padding_factor, 4)) {
      LOG(WARNING) << "Failed to skip padding after ApproxTable index.";
      return {};
    }
    // Entries may come in any order. Because exactly num_tables entries are read and out-of-range
    // or repeated indices are rejected, every slot is filled exactly once on success.
    if (index >= num_tables || tables[index] != nullptr) {
      LOG(WARNING) << "Error with ApproxTable index.";
      return {};
    }
    tables[index] = LoadTable(reader, padding_factor);
    if (tables[index] == nullptr) {
      LOG(WARNING) << "Failed to initialize ApproxTable " << index;
      return {};
    }
  }
  *mask = num_tables - 1;
  return tables;
}

}  // namespace nlp
