/*
 * Keeps one ThreadContext per thread in a PerThread slot. The first CurrentThreadContext creates
 * it, and the slot's destructor deletes it. A context built with inherit copies the current
 * thread's block, owner, deadline and tag, and takes a reference on the shared referent and owner.
 * The destructor drops those references and deletes each one when its last reference goes.
 */
#include "base/thread_context.h"

#include "base/ignore_leak.h"
#include "base/per_thread.h"

namespace {

// FindCurrentThreadContext treats 0 as no key yet and returns null.
int32_t current_context_key = 0;

void DestroyCurrentContext(void* context) { delete static_cast<ThreadContext*>(context); }

}  // namespace

ThreadContext::ThreadContext(bool inherit) {
  if (!inherit) return;
  // This may itself create the current thread's context.
  const ThreadContext* current = CurrentThreadContext();
  block_ = current->block_;
  if (block_.referent != nullptr) {
    // A relaxed increment is enough because the current context already holds a reference.
    block_.referent->refcount.fetch_add(1, std::memory_order_relaxed);
  }
  owner_ = current->owner_;
  if (owner_ != nullptr) owner_->refcount.fetch_add(1, std::memory_order_relaxed);
  deadline_ = current->deadline_;
  tag_ = current->tag_;
}

ThreadContext::~ThreadContext() {
  if (owner_ != nullptr &&
      owner_->refcount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    delete owner_->object;
    delete owner_;
  }
  if (block_.referent != nullptr) {
    ThreadContextReferent* referent = block_.referent;
    // Copies the shared value back into the block before the referent is released.
    block_.value = referent->value;
    block_.referent = nullptr;
    if (referent->refcount.fetch_sub(1, std::memory_order_acq_rel) == 1) delete referent;
  }
}

ThreadContext* FindCurrentThreadContext() {
  if (current_context_key == 0) return nullptr;
  return static_cast<ThreadContext*>(PerThread::Find(current_context_key));
}

ThreadContext* CurrentThreadContext() {
  PerThread::RegisterKey(&current_context_key, DestroyCurrentContext);
  void** slot = PerThread::Get(current_context_key);
  // The first call on a thread creates a context that inherits nothing.
  if (*slot == nullptr) {
    *slot = base::IgnoreLeak(new ThreadContext(false));
  }
  return static_cast<ThreadContext*>(*slot);
}
