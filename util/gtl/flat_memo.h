// A memo: answers that can always be computed again, kept in an
// absl::flat_hash_map for fast look-ups, that an allocation failure never
// breaks.
//
// The installed Abseil leaves a flat_hash_map unusable, and unsafe even to
// destroy, when the allocation of a bigger array fails while it grows. So
// the table here never grows on its own: an insertion is made only while the
// size stays within the room reserved when the table was made, which
// flat_hash_map guarantees takes no rehash and no allocation. When that room
// is used up a table with twice the room is made beside it, the entries are
// copied over and the two are swapped. If making the bigger table fails the
// memo keeps what it has and Insert answers false; the half-made table holds
// no memory and is given up without running its destructor.
//
// Keys and values are trivially copyable, so copying entries cannot fail.
// Not thread-safe.
#ifndef UTIL_GTL_FLAT_MEMO_H_
#define UTIL_GTL_FLAT_MEMO_H_

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "absl/container/flat_hash_map.h"
#include "absl/hash/hash.h"

namespace gtl {

template <typename Key, typename Value, typename Hash = absl::Hash<Key>,
          typename Allocator = std::allocator<std::pair<const Key, Value>>>
class FlatMemo {
 public:
  static_assert(std::is_trivially_copyable<Key>::value &&
                    std::is_trivially_copyable<Value>::value,
                "copying entries to a bigger table must not be able to fail");

  // The room of the first table. A multiple of 7 times a power of two fills
  // a flat_hash_map array to its maximum load, so no slot is wasted.
  static constexpr size_t kFirstRoom = 7 * 16;

  // The stored value of key, or null.
  const Value* Find(const Key& key) const {
    auto it = map_.find(key);
    return it == map_.end() ? nullptr : &it->second;
  }

  // Stores value under key when key is absent. False when it had to make
  // room and the allocation failed: the memo keeps its earlier entries and
  // stays usable.
  bool Insert(const Key& key, const Value& value) noexcept {
    if (map_.size() >= room_ && map_.find(key) == map_.end() && !Grow()) return false;
    map_.emplace(key, value);
    return true;
  }

  // Drops every entry and frees the table.
  void Clear() noexcept {
    Map().swap(map_);
    room_ = 0;
  }

  size_t size() const { return map_.size(); }
  // Entries the current table takes before it has to be replaced.
  size_t room() const { return room_; }

 private:
  using Map = absl::flat_hash_map<Key, Value, Hash, std::equal_to<Key>, Allocator>;

  bool Grow() noexcept {
    const size_t room = room_ == 0 ? kFirstRoom : 2 * room_;
    alignas(Map) unsigned char storage[sizeof(Map)];
    Map* bigger = new (storage) Map();
    try {
      bigger->reserve(room);
    } catch (const std::bad_alloc&) {
      // The failed table claims an array it never got; it owns no memory.
      return false;
    }
    for (const auto& [key, value] : map_) bigger->emplace(key, value);
    map_.swap(*bigger);
    bigger->~Map();
    room_ = room;
    return true;
  }

  Map map_;
  size_t room_ = 0;  // map_ was reserved for this many entries
};

}  // namespace gtl

#endif  // UTIL_GTL_FLAT_MEMO_H_
