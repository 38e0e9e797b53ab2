// Process-wide state of the base runtime: the process id and two lists of
// process callbacks that modules register and that nothing in this library
// runs (the process-exiting flag lives in base/process_exiting.h).
#ifndef BASE_PROCESS_STATE_H_
#define BASE_PROCESS_STATE_H_

#include <cstdint>
#include <vector>

#include "base/process_exiting.h"  // SetProcessExiting, ProcessExiting

int ProcessId();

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
