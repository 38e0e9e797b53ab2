// Helpers for the standard associative containers.
//
//   InsertOrDie(m, value) / InsertOrDie(m, key, data)
//       Insert; a value or key already present is a fatal check failure
//       ("Check failed: InsertIfNotPresent(m, value) duplicate value: <v>",
//       resp. "... InsertIfNotPresent(m, key, data) duplicate key: <k>").
//   InsertIfNotPresent(m, key, value)
//       Insert a copy when the key is absent; true when it inserted.
//   FindWithDefault(m, key, def)
//       Const reference to the mapped value, or to def itself when absent.
//   FindPtrOrNull(m, key)
//       The mapped pointer, or null when absent.
//   LookupOrInsertNew(m, key)
//       Reference to the mapped pointer; an absent key is inserted with a
//       newly allocated, default-constructed object.
//   STLDeleteElements(v)
//       Deletes every non-null element of *v and clears it; null v is a no-op.
//
// None of them keeps a reference to the container after returning, except
// the references they return into it. Each performs one search.
#ifndef UTIL_GTL_MAP_UTIL_H_
#define UTIL_GTL_MAP_UTIL_H_

#include <type_traits>
#include <vector>

#include "base/logging.h"

namespace gtl {

template <typename Collection>
void InsertOrDie(Collection* collection,
                 const typename Collection::value_type& value) {
  if (!collection->insert(value).second) {
    LOG(FATAL).AppendCheckFailure("InsertIfNotPresent(m, value)")
        << "duplicate value: " << value;
  }
}

template <typename Collection>
void InsertOrDie(Collection* collection,
                 const typename Collection::key_type& key,
                 const typename Collection::mapped_type& data) {
  if (!collection->insert(typename Collection::value_type(key, data)).second) {
    LOG(FATAL).AppendCheckFailure("InsertIfNotPresent(m, key, data)")
        << "duplicate key: " << key;
  }
}

template <typename Collection>
bool InsertIfNotPresent(Collection* collection,
                        const typename Collection::key_type& key,
                        const typename Collection::mapped_type& value) {
  return collection->insert(typename Collection::value_type(key, value))
      .second;
}

template <typename Collection>
const typename Collection::mapped_type& FindWithDefault(
    const Collection& collection, const typename Collection::key_type& key,
    const typename Collection::mapped_type& value) {
  const auto it = collection.find(key);
  if (it == collection.end()) return value;
  return it->second;
}

template <typename Collection>
typename Collection::mapped_type FindPtrOrNull(
    const Collection& collection, const typename Collection::key_type& key) {
  const auto it = collection.find(key);
  if (it == collection.end()) return typename Collection::mapped_type();
  return it->second;
}

template <typename Collection>
typename Collection::mapped_type& LookupOrInsertNew(
    Collection* collection, const typename Collection::key_type& key) {
  using Pointer = typename Collection::mapped_type;
  auto result = collection->insert(typename Collection::value_type(key, Pointer()));
  if (result.second) {
    result.first->second = new std::remove_pointer_t<Pointer>();
  }
  return result.first->second;
}

template <typename T>
void STLDeleteElements(std::vector<T*>* elements) {
  if (elements == nullptr) return;
  for (T* element : *elements) delete element;
  elements->clear();
}

}  // namespace gtl

#endif  // UTIL_GTL_MAP_UTIL_H_
