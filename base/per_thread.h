// Per-thread storage: every thread owns a block of kPerThreadSlots
// pointer-sized slots, allocated zero-filled from the C heap on its first
// Get and freed when the thread ends (after the slots' destructors ran).
//
// A key is an int32 in static storage holding the byte offset of its slot;
// 0 means "not assigned yet". RegisterKey assigns a slot once and records the
// destructor that runs on the slot's non-null value at thread exit. Lookups
// are cached by stack page, so the common case makes no system call.
// Running out of keys ends the process.
#ifndef BASE_PER_THREAD_H_
#define BASE_PER_THREAD_H_

#include <cstdint>

class PerThread {
 public:
  static constexpr int kPerThreadSlots = 512;
  using Destructor = void (*)(void*);

  // Assigns a slot to *key (when still 0) with its thread-exit destructor.
  static void RegisterKey(int32_t* key, Destructor destructor) {
    if (*reinterpret_cast<volatile int32_t*>(key) == 0) RegisterKeySlow(key, destructor);
  }

  // Address of this thread's slot for key; creates the thread's block
  // (throws std::bad_alloc where it cannot be had).
  static void** Get(int32_t key) {
    return reinterpret_cast<void**>(reinterpret_cast<char*>(GetBlock(true)) + key);
  }

  // Value of this thread's slot for key, or null when the thread has no block.
  static void* Find(int32_t key) {
    void** block = GetBlock(false);
    if (block == nullptr) return nullptr;
    return *reinterpret_cast<void**>(reinterpret_cast<char*>(block) + key);
  }

  // Destructor of the thread key: runs the slots' destructors and frees the
  // block of an ending thread.
  static void KeyDest(void** block);

  // Creates the process-wide thread key (done once at load).
  static void EnsureThreadKey();

 private:
  static void RegisterKeySlow(int32_t* key, Destructor destructor);
  static void** GetBlock(bool create);
};

#endif  // BASE_PER_THREAD_H_
