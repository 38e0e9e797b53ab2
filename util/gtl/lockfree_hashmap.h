// LockFreeHashMap<V>: a std::string-keyed hash map whose readers never lock
// and whose writers serialise on a mutex.
//
// Readers (Find, Contains, iteration of a found element) load the current
// bucket array with acquire ordering and walk chains that writers only
// extend at the head or shorten by one link. Growth builds a new array of
// twice the buckets and publishes it with a release store; old chains are
// never changed, and a node already linked elsewhere joins a new chain
// through a marker element. Replaced arrays and erased elements are kept
// until the map is destroyed, so a reader never touches freed memory.
//
// Keys are hashed with HashStringPiece and compared byte for byte. The map
// grows before an insertion when its element count reaches 0.7 times its
// bucket count (4 buckets at first). Erase requires the writer mutex held
// and an iterator of the current array (fatal otherwise).
#ifndef UTIL_GTL_LOCKFREE_HASHMAP_H_
#define UTIL_GTL_LOCKFREE_HASHMAP_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "absl/container/flat_hash_set.h"
#include "absl/strings/string_view.h"
#include "absl/synchronization/mutex.h"
#include "base/logging.h"
#include "util/hash/string_hash.h"

template <typename V>
class LockFreeHashMap {
 public:
  using key_type = std::string;
  using mapped_type = V;
  using value_type = std::pair<const std::string, V>;

 private:
  struct Node;
  struct Element {
    explicit Element(bool node) : is_node(node) {}
    std::atomic<Element*> next{nullptr};
    const bool is_node;
    int32_t link_count = 0;  // changed only under the writer mutex
    Node* AsNode();
  };
  struct Node : Element {
    Node(const std::string& key, V value) : Element(true), kv(key, std::move(value)) {}
    value_type kv;
  };
  struct Marker : Element {
    explicit Marker(Node* node) : Element(false), target(node) {}
    Node* const target;
  };
  struct BucketArray {
    size_t count;
    size_t mask;
    std::atomic<Element*>* heads;
  };

 public:
  class iterator {
   public:
    iterator() = default;
    value_type& operator*() const { return element->AsNode()->kv; }
    value_type* operator->() const { return &element->AsNode()->kv; }
    // Iterators are equal when they denote the same element (all end
    // iterators are equal, whichever array they were taken from).
    bool operator==(const iterator& other) const { return element == other.element; }
    bool operator!=(const iterator& other) const { return !(*this == other); }

   private:
    friend class LockFreeHashMap;
    iterator(BucketArray* a, size_t i, Element* e) : array(a), index(i), element(e) {}
    BucketArray* array = nullptr;
    size_t index = 0;
    Element* element = nullptr;
  };

  LockFreeHashMap() : array_(NewArray(4)) {}
  ~LockFreeHashMap();
  LockFreeHashMap(const LockFreeHashMap&) = delete;
  LockFreeHashMap& operator=(const LockFreeHashMap&) = delete;

  // The element whose key equals key, or end(). Takes no lock.
  iterator Find(absl::string_view key) const;
  iterator end() const {
    BucketArray* array = array_.load(std::memory_order_acquire);
    return iterator(array, array->count, nullptr);
  }
  bool Contains(absl::string_view key) const { return Find(key).element != nullptr; }

  // Inserts key -> value when the key is absent; returns the element with
  // the key and whether it was inserted.
  std::pair<iterator, bool> InsertIfAbsent(const std::string& key, V value);

  // Unlinks the element (writer mutex held); the iterator becomes end.
  void Erase(iterator& it) ABSL_EXCLUSIVE_LOCKS_REQUIRED(mutex_);

  // Find and Erase under the mutex; whether the key was found.
  bool EraseKey(absl::string_view key);

  absl::Mutex* mutex() const ABSL_LOCK_RETURNED(mutex_) { return &mutex_; }
  int32_t size() const { return count_.load(std::memory_order_acquire); }
  size_t bucket_count() const { return array_.load(std::memory_order_acquire)->count; }

 private:
  static BucketArray* NewArray(size_t max_size);
  static void FreeArray(BucketArray* array);
  static size_t HashOf(absl::string_view key) { return HashStringPiece()(key); }
  static void InsertInBucket(BucketArray* array, size_t hash, Node* node);
  iterator FindIn(BucketArray* array, absl::string_view key, size_t hash) const;
  void Grow() ABSL_EXCLUSIVE_LOCKS_REQUIRED(mutex_);

  mutable absl::Mutex mutex_;
  std::atomic<int32_t> count_{0};
  std::atomic<BucketArray*> array_;
  std::vector<BucketArray*> retired_arrays_ ABSL_GUARDED_BY(mutex_);
  std::vector<Element*> retired_elements_ ABSL_GUARDED_BY(mutex_);
};

// ---- implementation ---------------------------------------------------------

template <typename V>
typename LockFreeHashMap<V>::Node* LockFreeHashMap<V>::Element::AsNode() {
  return is_node ? static_cast<Node*>(this) : static_cast<Marker*>(this)->target;
}

template <typename V>
typename LockFreeHashMap<V>::BucketArray* LockFreeHashMap<V>::NewArray(size_t max_size) {
  CHECK(max_size >= 1u);
  CHECK_EQ((max_size - 1) & max_size, 0u);
  // One block: the array record followed by its heads.
  void* block = ::operator new(sizeof(BucketArray) + max_size * sizeof(std::atomic<Element*>));
  auto* array = new (block) BucketArray;
  array->count = max_size;
  array->mask = max_size - 1;
  array->heads = reinterpret_cast<std::atomic<Element*>*>(static_cast<char*>(block) +
                                                          sizeof(BucketArray));
  for (size_t i = 0; i < max_size; ++i) new (&array->heads[i]) std::atomic<Element*>(nullptr);
  return array;
}

template <typename V>
void LockFreeHashMap<V>::FreeArray(BucketArray* array) {
  array->~BucketArray();
  ::operator delete(array);
}

template <typename V>
LockFreeHashMap<V>::~LockFreeHashMap() {
  // Every element is freed once, whichever arrays still link it.
  absl::flat_hash_set<Element*> elements(retired_elements_.begin(), retired_elements_.end());
  retired_arrays_.push_back(array_.load(std::memory_order_relaxed));
  for (BucketArray* array : retired_arrays_) {
    for (size_t i = 0; i < array->count; ++i) {
      for (Element* e = array->heads[i].load(std::memory_order_relaxed); e != nullptr;
           e = e->next.load(std::memory_order_relaxed)) {
        elements.insert(e);
      }
    }
  }
  for (Element* e : elements) {
    if (e->is_node) {
      delete static_cast<Node*>(e);
    } else {
      delete static_cast<Marker*>(e);
    }
  }
  for (BucketArray* array : retired_arrays_) FreeArray(array);
}

template <typename V>
typename LockFreeHashMap<V>::iterator LockFreeHashMap<V>::FindIn(BucketArray* array,
                                                                  absl::string_view key,
                                                                  size_t hash) const {
  const size_t index = hash & array->mask;
  for (Element* e = array->heads[index].load(std::memory_order_acquire); e != nullptr;
       e = e->next.load(std::memory_order_acquire)) {
    if (e->AsNode()->kv.first == key) return iterator(array, index, e);
  }
  return iterator(array, array->count, nullptr);
}

template <typename V>
typename LockFreeHashMap<V>::iterator LockFreeHashMap<V>::Find(absl::string_view key) const {
  return FindIn(array_.load(std::memory_order_acquire), key, HashOf(key));
}

template <typename V>
void LockFreeHashMap<V>::InsertInBucket(BucketArray* array, size_t hash, Node* node) {
  std::atomic<Element*>& head_slot = array->heads[hash & array->mask];
  Element* head = head_slot.load(std::memory_order_relaxed);
  Element* linked = node;
  if (node->link_count == 0) {
    node->next.store(head, std::memory_order_relaxed);
  } else if (head != nullptr || node->next.load(std::memory_order_relaxed) != nullptr) {
    auto* marker = new Marker(node);
    marker->next.store(head, std::memory_order_relaxed);
    node->link_count += 1;
    linked = marker;
  }
  linked->link_count += 1;
  head_slot.store(linked, std::memory_order_release);
}

template <typename V>
void LockFreeHashMap<V>::Grow() {
  BucketArray* old_array = array_.load(std::memory_order_relaxed);
  BucketArray* new_array = NewArray(old_array->count * 2);
  for (size_t i = 0; i < old_array->count; ++i) {
    for (Element* e = old_array->heads[i].load(std::memory_order_relaxed); e != nullptr;
         e = e->next.load(std::memory_order_relaxed)) {
      Node* node = e->AsNode();
      InsertInBucket(new_array, HashOf(node->kv.first), node);
    }
  }
  retired_arrays_.push_back(old_array);
  array_.store(new_array, std::memory_order_release);
}

template <typename V>
std::pair<typename LockFreeHashMap<V>::iterator, bool> LockFreeHashMap<V>::InsertIfAbsent(
    const std::string& key, V value) {
  const size_t hash = HashOf(key);
  iterator found = FindIn(array_.load(std::memory_order_acquire), key, hash);
  if (found.element != nullptr) return {found, false};
  absl::MutexLock lock(&mutex_);
  found = FindIn(array_.load(std::memory_order_relaxed), key, hash);
  if (found.element != nullptr) return {found, false};
  if (static_cast<float>(count_.load(std::memory_order_relaxed)) >=
      0.7f * static_cast<float>(array_.load(std::memory_order_relaxed)->count)) {
    Grow();
  }
  BucketArray* array = array_.load(std::memory_order_relaxed);
  auto* node = new Node(key, std::move(value));
  InsertInBucket(array, hash, node);
  count_.fetch_add(1, std::memory_order_acq_rel);
  return {iterator(array, hash & array->mask, node), true};
}

template <typename V>
void LockFreeHashMap<V>::Erase(iterator& it) {
  const iterator* iter = &it;
  CHECK(iter->array == array_.load(std::memory_order_acquire)) << "Invalid iterator";
  std::atomic<Element*>& head_slot = it.array->heads[it.index];
  Element* element = it.element;
  Element* following = element->next.load(std::memory_order_relaxed);
  if (head_slot.load(std::memory_order_relaxed) == element) {
    head_slot.store(following, std::memory_order_release);
  } else {
    Element* prev = head_slot.load(std::memory_order_relaxed);
    while (prev != nullptr && prev->next.load(std::memory_order_relaxed) != element) {
      prev = prev->next.load(std::memory_order_relaxed);
    }
    CHECK(prev != nullptr) << "Invalid iterator";
    prev->next.store(following, std::memory_order_release);
  }
  retired_elements_.push_back(element);
  count_.fetch_sub(1, std::memory_order_acq_rel);
  it = iterator(it.array, it.array->count, nullptr);
}

template <typename V>
bool LockFreeHashMap<V>::EraseKey(absl::string_view key) {
  absl::MutexLock lock(&mutex_);
  iterator it = Find(key);
  if (it.element == nullptr) return false;
  Erase(it);
  return true;
}

#endif  // UTIL_GTL_LOCKFREE_HASHMAP_H_
