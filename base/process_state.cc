/*
 * Keeps two callback lists, each a heap vector behind an atomic pointer, changed and copied only
 * under one mutex, plus the process id lookup.
 */
#include "base/process_state.h"

#include <unistd.h>

#include <atomic>

#include "absl/base/const_init.h"
#include "absl/synchronization/mutex.h"

namespace {

ABSL_CONST_INIT absl::Mutex callbacks_mutex(absl::kConstInit);
std::atomic<std::vector<ProcessCallback>*> callback_lists[2];
int32_t callback_id_counter = 0;

std::atomic<std::vector<ProcessCallback>*>& ListOf(int32_t list) {
  // Any list number other than 1 selects list 0, so no value indexes past the array.
  return callback_lists[list == 1 ? 1 : 0];
}

}  // namespace

int ProcessId() { return getpid(); }

int32_t RegisterProcessCallback(void (*function)(), int32_t argument, int32_t list) {
  absl::MutexLock lock(&callbacks_mutex);
  // The list is taken out, created on first use, appended to and put back; the shared counter
  // makes ids 1, 2, 3 across both lists.
  std::vector<ProcessCallback>* callbacks = ListOf(list).exchange(nullptr);
  if (callbacks == nullptr) callbacks = new std::vector<ProcessCallback>();
  const int32_t id = ++callback_id_counter;
  callbacks->push_back({function, argument, id});
  ListOf(list).store(callbacks);
  return id;
}

std::vector<ProcessCallback> ProcessCallbacks(int32_t list) {
  absl::MutexLock lock(&callbacks_mutex);
  const std::vector<ProcessCallback>* callbacks = ListOf(list).load();
  return callbacks == nullptr ? std::vector<ProcessCallback>() : *callbacks;
}
