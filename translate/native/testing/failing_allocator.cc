#include "translate/native/testing/failing_allocator.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace testing_allocator {
namespace {

std::atomic<bool> armed{false};
std::atomic<bool> fired{false};
std::atomic<int64_t> countdown{0};
std::atomic<int64_t> counted{0};

// True when this allocation is the one to fail.
bool ShouldFail() {
  if (!armed.load(std::memory_order_relaxed))
    return false;
  counted.fetch_add(1, std::memory_order_relaxed);
  if (countdown.fetch_sub(1, std::memory_order_acq_rel) != 1)
    return false;
  fired.store(true, std::memory_order_relaxed);
  return true;
}

void *Allocate(std::size_t size, std::size_t alignment) {
  if (size == 0)
    size = 1;
  if (alignment <= alignof(std::max_align_t))
    return std::malloc(size);
  void *block = nullptr;
  return posix_memalign(&block, alignment, size) == 0 ? block : nullptr;
}

void *AllocateOrThrow(std::size_t size, std::size_t alignment) {
  if (ShouldFail())
    throw std::bad_alloc();
  void *block = Allocate(size, alignment);
  if (block == nullptr)
    throw std::bad_alloc();
  return block;
}

void *AllocateOrNull(std::size_t size, std::size_t alignment) noexcept {
  if (ShouldFail())
    return nullptr;
  return Allocate(size, alignment);
}

} // namespace

void FailNthAllocation(int64_t n) {
  armed.store(false);
  fired.store(false);
  counted.store(0);
  countdown.store(n);
  armed.store(true);
}

bool Disarm() {
  armed.store(false);
  return fired.load();
}

int64_t AllocationsSinceArmed() { return counted.load(); }

} // namespace testing_allocator

using testing_allocator::AllocateOrNull;
using testing_allocator::AllocateOrThrow;

constexpr std::size_t kPlain = alignof(std::max_align_t);

void *operator new(std::size_t size) { return AllocateOrThrow(size, kPlain); }
void *operator new[](std::size_t size) { return AllocateOrThrow(size, kPlain); }
void *operator new(std::size_t size, std::align_val_t al) {
  return AllocateOrThrow(size, static_cast<std::size_t>(al));
}
void *operator new[](std::size_t size, std::align_val_t al) {
  return AllocateOrThrow(size, static_cast<std::size_t>(al));
}
void *operator new(std::size_t size, const std::nothrow_t &) noexcept {
  return AllocateOrNull(size, kPlain);
}
void *operator new[](std::size_t size, const std::nothrow_t &) noexcept {
  return AllocateOrNull(size, kPlain);
}
void *operator new(std::size_t size, std::align_val_t al,
                   const std::nothrow_t &) noexcept {
  return AllocateOrNull(size, static_cast<std::size_t>(al));
}
void *operator new[](std::size_t size, std::align_val_t al,
                     const std::nothrow_t &) noexcept {
  return AllocateOrNull(size, static_cast<std::size_t>(al));
}

void operator delete(void *p) noexcept { std::free(p); }
void operator delete[](void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }
void operator delete[](void *p, std::size_t) noexcept { std::free(p); }
void operator delete(void *p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void *p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void *p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete[](void *p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete(void *p, const std::nothrow_t &) noexcept { std::free(p); }
void operator delete[](void *p, const std::nothrow_t &) noexcept {
  std::free(p);
}
void operator delete(void *p, std::align_val_t,
                     const std::nothrow_t &) noexcept {
  std::free(p);
}
void operator delete[](void *p, std::align_val_t,
                       const std::nothrow_t &) noexcept {
  std::free(p);
}
