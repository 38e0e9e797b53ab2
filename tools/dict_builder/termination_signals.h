// Lets SIGINT, SIGTERM and SIGHUP end the builder only at a point where the
// output directory is whole and the working folder can be removed.
// StartTerminationThread(), called first in main before any other thread
// exists, blocks those of the three signals the process was not started
// with ignored, in every thread, and waits for them on a thread of its own.
// When one arrives that thread records it (see PendingTerminationSignal()),
// takes TerminationMutex(), runs the cleanup set last and, when the cleanup
// returns true (or none is set), ends the process by the signal's default
// action (status 128+N in a shell). Code whose steps must not be cut in the
// middle holds TerminationMutex() and looks at PendingTerminationSignal()
// between them.
#ifndef TOOLS_DICT_BUILDER_TERMINATION_SIGNALS_H_
#define TOOLS_DICT_BUILDER_TERMINATION_SIGNALS_H_

#include <functional>
#include <mutex>

namespace translating::dict_builder {

void StartTerminationThread();

// The signal being handled, 0 while none arrived.
int PendingTerminationSignal();

std::mutex& TerminationMutex();

// Replaces the cleanup; call with TerminationMutex() held. It returns false
// when the work is done and the process should finish on its own.
void SetTerminationCleanup(std::function<bool()> cleanup);

}  // namespace translating::dict_builder

#endif  // TOOLS_DICT_BUILDER_TERMINATION_SIGNALS_H_
