// An Abseil hash table with slots for a known number of entries from its
// construction, so that filling it never allocates.
//
//   auto table = gtl::PresizedHashTable<absl::flat_hash_map<K, V>>(n);
//   // n insertions of elements whose construction cannot throw
//
// The system's Abseil leaves a table whose growth throws unusable, even for
// its destructor; a table whose constructor throws is never destroyed. So a
// table filled during a load or translation, where an allocation may fail,
// takes all its memory when it is constructed and then holds only elements
// that cannot throw while being built (views of compiled-in data, numbers).
#ifndef UTIL_GTL_PRESIZED_HASH_TABLE_H_
#define UTIL_GTL_PRESIZED_HASH_TABLE_H_

#include <cstddef>

namespace gtl {

// A table whose first `entries` insertions do not grow it (Abseil fills at
// most 7/8 of a table's slots before growing).
template <typename Table>
Table PresizedHashTable(size_t entries) {
  return Table(entries + entries / 7 + 1);
}

}  // namespace gtl

#endif  // UTIL_GTL_PRESIZED_HASH_TABLE_H_
