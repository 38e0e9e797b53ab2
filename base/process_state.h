// Process-wide state of the base runtime: the process-exiting flag (set by
// a FATAL log message and by the thread module's exit hook, read by the exit
// watcher), the process id, and two lists of process callbacks that modules
// register and that nothing in this library runs.
#ifndef BASE_PROCESS_STATE_H_
#define BASE_PROCESS_STATE_H_

#include <cstdint>
#include <vector>

int ProcessId();

void SetProcessExiting();
bool ProcessExiting();

struct ProcessCallback {
  void (*function)();
  int32_t argument;
  int32_t id;
};

// Appends {function, argument, id} to list 1 (list == 1) or list 0 (any
// other value) and returns the new id (ids count up from 1 over both lists).
int32_t RegisterProcessCallback(void (*function)(), int32_t argument, int32_t list);

// A copy of a list, in registration order (for inspection).
std::vector<ProcessCallback> ProcessCallbacks(int32_t list);

#endif  // BASE_PROCESS_STATE_H_
