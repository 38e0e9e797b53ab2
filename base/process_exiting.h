// The process-wide "process is exiting" mark.
//
// Set by the construction of a FATAL log message (the process is failing and
// about to end) and by the thread module's exit hook; read by watchers that
// must not start new work while the process goes down. Never cleared.
#ifndef BASE_PROCESS_EXITING_H_
#define BASE_PROCESS_EXITING_H_

void SetProcessExiting();
bool ProcessExiting();

#endif  // BASE_PROCESS_EXITING_H_
