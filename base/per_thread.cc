/*
 * Gives each thread a calloc'd block of kPerThreadSlots pointer slots, tied to a pthread key whose
 * destructor runs the registered slot destructors at thread exit. RegisterKeySlow hands out keys,
 * as byte offsets into the block, under a spin lock. GetBlock first looks in a lock-free cache
 * keyed by the page of the caller's stack frame. If that misses, it falls back to
 * pthread_getspecific and records the result in a free cache entry. KeyDest clears every cache
 * entry pointing at the dying block before freeing it.
 */
#include "base/per_thread.h"

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "absl/base/const_init.h"
#include "base/abseil_internal.h"

namespace {

constexpr int kPageShift = 12;
constexpr int kBuckets = 1024;
constexpr int kEntriesPerBucket = 4;
// Page value of an entry that is being written.
constexpr intptr_t kPageBeingWritten = 1;

struct CacheEntry {
  std::atomic<intptr_t> page;  // 0: free
  std::atomic<void**> block;
};

// A page hashes to one bucket of four entries; an entry whose page is 0 is free.
CacheEntry per_thread_cache[kBuckets][kEntriesPerBucket];

ABSL_CONST_INIT base::abseil::SpinLock key_lock(
    absl::kConstInit, base::abseil::kScheduleKernelOnly);
PerThread::Destructor destructors[PerThread::kPerThreadSlots];
int32_t next_free_key = 1;

std::atomic<bool> per_thread_key_created{false};
pthread_key_t per_thread_key;

// Adds the page shifted right by five, shifts again and keeps ten bits: page 1024 gives (1024 +
// 32) >> 5 = 33, bucket 33.
CacheEntry* BucketOf(intptr_t page) {
  return per_thread_cache[((page + (page >> 5)) >> 5) & (kBuckets - 1)];
}

bool SetSlowPathTLS(void** data) { return pthread_setspecific(per_thread_key, data) == 0; }

// Registers the thread key at load, so no thread creates it later.
const bool per_thread_key_at_load = (PerThread::EnsureThreadKey(), true);

}  // namespace

void PerThread::EnsureThreadKey() {
  if (per_thread_key_created.load(std::memory_order_acquire)) return;
  base::abseil::SpinLockHolder l(&key_lock);
  if (per_thread_key_created.load(std::memory_order_relaxed)) return;
  ABSL_RAW_CHECK(pthread_key_create(&per_thread_key, [](void* v) { PerThread::KeyDest(reinterpret_cast<void **>(v)); }) == 0,
                 "pthread_key_create failed");  // NOLINT(whitespace/line_length)
  per_thread_key_created.store(true, std::memory_order_release);
}

void PerThread::RegisterKeySlow(int32_t* key, Destructor destructor) {
  base::abseil::SpinLockHolder l(&key_lock);
  // Rechecked under the lock, so a key registered twice keeps its first slot.
  if (*key != 0) return;
  ABSL_RAW_CHECK(next_free_key < kPerThreadSlots, "too many PerThread keys in use");
  destructors[next_free_key] = destructor;
  *key = next_free_key * static_cast<int32_t>(sizeof(void*));
  ++next_free_key;
}

void** PerThread::GetBlock(bool create) {
  const intptr_t page =
      reinterpret_cast<intptr_t>(__builtin_frame_address(0)) >> kPageShift;
  CacheEntry* bucket = BucketOf(page);
  for (int i = 0; i < kEntriesPerBucket; ++i) {
    // Pairs with the release store of the page below, so a matching page means the block stored
    // before it is visible.
    if (bucket[i].page.load(std::memory_order_acquire) == page) {
      return bucket[i].block.load(std::memory_order_relaxed);
    }
  }
  EnsureThreadKey();
  CacheEntry* free_entry = nullptr;
  for (int i = 0; i < kEntriesPerBucket; ++i) {
    if (bucket[i].page.load(std::memory_order_relaxed) == 0) {
      free_entry = &bucket[i];
      break;
    }
  }
  void** block = static_cast<void**>(pthread_getspecific(per_thread_key));
  if (block == nullptr && create) {
    // From the C heap, whose failure can be reported (Abseil's low-level
    // allocator ends the process).
    void** data = static_cast<void**>(calloc(kPerThreadSlots, sizeof(void*)));
    if (data == nullptr) throw std::bad_alloc();
    if (!SetSlowPathTLS(data)) {
      free(data);
      throw std::bad_alloc();  // pthread_setspecific fails only for want of memory
    }
    block = data;
  }
  const intptr_t sp = page;
  ABSL_RAW_CHECK(sp != 1, "PerThread can't tolerate using page frame 1 in a stack");
  if (free_entry != nullptr && block != nullptr) {
    intptr_t expected = 0;
    // Claims a free entry by moving its page from 0 to the in-progress value; a thread that loses
    // the race just skips caching.
    if (free_entry->page.compare_exchange_strong(expected, kPageBeingWritten,
                                                 std::memory_order_acquire)) {
      free_entry->block.store(block, std::memory_order_relaxed);
      // The page is published last, so no lookup matches an entry whose block is not yet stored.
      free_entry->page.store(page, std::memory_order_release);
    }
  }
  return block;
}

void PerThread::KeyDest(void** block) {
  Destructor table[kPerThreadSlots];
  {
    base::abseil::SpinLockHolder l(&key_lock);
    // Copied under the lock, so keys registered meanwhile cannot change the table during the walk.
    memcpy(table, destructors, sizeof(table));
  }
  // Destructors may still use per-thread storage.
  pthread_setspecific(per_thread_key, block);
  // A destructor may store into slots already cleared, so up to four passes run; a pass that calls
  // nothing ends the loop.
  for (int pass = 0; pass < 4; ++pass) {
    bool called = false;
    for (int slot = 0; slot < kPerThreadSlots; ++slot) {
      void* value = block[slot];
      if (value != nullptr && table[slot] != nullptr) {
        block[slot] = nullptr;
        table[slot](value);
        called = true;
      }
    }
    if (!called) break;
  }
  pthread_setspecific(per_thread_key, nullptr);
  for (auto& bucket : per_thread_cache) {
    for (CacheEntry& entry : bucket) {
      if (entry.block.load(std::memory_order_relaxed) == block) {
        // Marking the entry in progress first keeps lookups from matching its page while block is
        // cleared and the entry freed.
        entry.page.store(kPageBeingWritten, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        entry.block.store(nullptr, std::memory_order_relaxed);
        entry.page.store(0, std::memory_order_release);
      }
    }
  }
  free(block);
}
