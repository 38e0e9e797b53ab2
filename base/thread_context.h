// The context record that every callback object embeds and of which each
// thread has one current instance.
//
// A cleared context holds a zero propagated block, no owner, INT64_MAX and
// -1. An inherited context copies the creating thread's current context and
// takes a reference on its shared parts (the block's referent and the owner
// holder); the destructor releases them. Only the status text is read by
// this library (the thread stack dumps print it).
#ifndef BASE_THREAD_CONTEXT_H_
#define BASE_THREAD_CONTEXT_H_

#include <atomic>
#include <cstdint>

// Reference-counted referent of the propagated block.
struct ThreadContextReferent {
  std::atomic<int32_t> refcount{1};
  int32_t value = 0;
};

// Base of the object that a context owner holds.
class ThreadContextOwnedObject {
 public:
  virtual ~ThreadContextOwnedObject() = default;
};

// Shared holder of a context's owned object.
struct ThreadContextOwner {
  ThreadContextOwnedObject* object = nullptr;
  std::atomic<int32_t> refcount{1};
};

class ThreadContext {
 public:
  struct PropagatedBlock {
    int64_t values[3] = {0, 0, 0};
    const char* status = nullptr;  // not owned
    int32_t value = 0;
    ThreadContextReferent* referent = nullptr;
    int64_t last = 0;
  };

  explicit ThreadContext(bool inherit);
  ~ThreadContext();
  ThreadContext(const ThreadContext&) = delete;
  ThreadContext& operator=(const ThreadContext&) = delete;

  const char* status() const { return block_.status; }
  const PropagatedBlock& block() const { return block_; }
  const ThreadContextOwner* owner() const { return owner_; }
  int64_t deadline() const { return deadline_; }
  int32_t tag() const { return tag_; }

 private:
  PropagatedBlock block_;
  ThreadContextOwner* owner_ = nullptr;
  int64_t deadline_ = INT64_MAX;
  int32_t tag_ = -1;
};

// The calling thread's current context, created cleared when absent.
ThreadContext* CurrentThreadContext();

// The calling thread's current context, or null when it never created one.
ThreadContext* FindCurrentThreadContext();

#endif  // BASE_THREAD_CONTEXT_H_
