// How a command-line tool ends when memory runs out: with one line
// "PROGRAM: out of memory while STEP" on standard error and exit status 1.
//
// ExitWhenMemoryRunsOut installs a new-handler that does so at the failing
// allocation itself, before any exception unwinds through a container left
// half-grown (abseil's hash tables, for one, cannot be destroyed after a
// failed rehash). The tool names its current step with SetStep and may
// register a cleanup (removing a working folder) that runs first; the
// process then ends at once (std::_Exit), without destructors.
//   tools::ExitWhenMemoryRunsOut("lm_builder");
//   tools::SetStep("reading " + path);
#ifndef TOOLS_COMMON_OUT_OF_MEMORY_H_
#define TOOLS_COMMON_OUT_OF_MEMORY_H_

#include <functional>

#include "absl/strings/string_view.h"

namespace tools {

void ExitWhenMemoryRunsOut(const char* program);

// What the tool is doing, as "while <step>" completes it; kept in a fixed
// buffer (cut at 400 bytes), so that the handler needs no memory.
void SetStep(absl::string_view step);

// Runs before the process ends; an empty function clears it. An allocation
// that fails inside it ends the cleanup, not the process's last line.
void SetOutOfMemoryCleanup(std::function<void()> cleanup);

// Writes the one line and ends the process with exit status 1, the cleanup
// run first (also for a std::bad_alloc caught by the tool's main).
[[noreturn]] void ExitOutOfMemory();

}  // namespace tools

#endif  // TOOLS_COMMON_OUT_OF_MEMORY_H_
