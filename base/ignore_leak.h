// Marks a heap object as intentionally never freed, so that the leak
// checker of sanitizer builds does not report it (objects held only in
// per-thread storage, which the checker does not scan). Abseil's IgnoreLeak
// is a no-op unless Abseil itself was built with the sanitizer, so this
// calls the sanitizer interface directly.
#ifndef BASE_IGNORE_LEAK_H_
#define BASE_IGNORE_LEAK_H_

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace base {

template <typename T>
T* IgnoreLeak(T* object) {
#if defined(__SANITIZE_ADDRESS__)
  __lsan_ignore_object(object);
#endif
  return object;
}

}  // namespace base

#endif  // BASE_IGNORE_LEAK_H_
