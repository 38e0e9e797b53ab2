// ScopedLocalRef<T>: owns one JNI local reference of the environment it was
// made in and deletes it (DeleteLocalRef) when destroyed, unless null or
// released. Move assignment takes over the other's reference after deleting
// its own; both must belong to the same environment (a fatal check).
#ifndef UTIL_JAVA_SCOPED_LOCAL_REF_H_
#define UTIL_JAVA_SCOPED_LOCAL_REF_H_

#include <jni.h>

#include "base/logging.h"

namespace util::java {

template <typename T>
class ScopedLocalRef {
 public:
  explicit ScopedLocalRef(JNIEnv* env, T ref = nullptr) : env_(env), ref_(ref) {}
  ScopedLocalRef(ScopedLocalRef&& other) noexcept : env_(other.env_), ref_(other.release()) {}
  ScopedLocalRef& operator=(ScopedLocalRef&& rhs) noexcept {
    CHECK(env_ == rhs.env_);
    reset(rhs.release());
    return *this;
  }
  ScopedLocalRef(const ScopedLocalRef&) = delete;
  ScopedLocalRef& operator=(const ScopedLocalRef&) = delete;
  ~ScopedLocalRef() { reset(); }

  T get() const { return ref_; }
  explicit operator bool() const { return ref_ != nullptr; }
  JNIEnv* env() const { return env_; }

  // Gives up ownership without deleting the reference.
  T release() {
    T ref = ref_;
    ref_ = nullptr;
    return ref;
  }
  void reset(T ref = nullptr) {
    if (ref_ != nullptr) env_->DeleteLocalRef(ref_);
    ref_ = ref;
  }

 private:
  JNIEnv* env_;
  T ref_;
};

}  // namespace util::java

#endif  // UTIL_JAVA_SCOPED_LOCAL_REF_H_
