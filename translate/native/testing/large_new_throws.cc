// A library for JVM tests, put in front of everything with LD_PRELOAD: the
// throwing operator new (single objects and arrays) fails with
// std::bad_alloc for requests of LV_THROW_NEW_FROM_BYTES bytes or more, as
// a process that runs out of memory would (calling an installed new-handler
// first), and otherwise hands the request to the next definition (the C++
// library's, or a sanitizer's). It lets a
// test provoke an allocation failure inside a native method at a chosen
// size without starving the VM itself. With LV_THROW_NEW_AS=system_error it
// throws std::system_error instead, a failure that is not for want of
// memory. Built without sanitizers, so that it can come before a sanitizer
// runtime.
#include <dlfcn.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <system_error>

namespace {

using NewFunction = void* (*)(std::size_t);

bool ThrowsSystemError() {
  static const bool system_error = [] {
    const char* value = std::getenv("LV_THROW_NEW_AS");
    return value != nullptr && std::strcmp(value, "system_error") == 0;
  }();
  return system_error;
}

std::size_t Threshold() {
  static const std::size_t threshold = [] {
    const char* value = std::getenv("LV_THROW_NEW_FROM_BYTES");
    return value != nullptr ? static_cast<std::size_t>(std::strtoull(value, nullptr, 10)) : 0;
  }();
  return threshold;
}

// The next definition of `name`, looked up once by each caller's static.
NewFunction Next(const char* name) {
  const auto next = reinterpret_cast<NewFunction>(dlsym(RTLD_NEXT, name));
  if (next == nullptr) std::abort();
  return next;
}

void* Allocate(std::size_t size, NewFunction next) {
  const std::size_t threshold = Threshold();
  // As the C++ library's own operator new does when memory runs out: an
  // installed new-handler is called (it may end the process) until it
  // leaves, and std::bad_alloc is thrown when there is none.
  if (threshold != 0 && size >= threshold && ThrowsSystemError()) {
    throw std::system_error(std::make_error_code(std::errc::io_error), "large allocation");
  }
  while (threshold != 0 && size >= threshold) {
    const std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
  return next(size);
}

}  // namespace

void* operator new(std::size_t size) {
  static const NewFunction next = Next("_Znwm");
  return Allocate(size, next);
}
void* operator new[](std::size_t size) {
  static const NewFunction next = Next("_Znam");
  return Allocate(size, next);
}
