// How a command-line tool ends when memory runs out: with one line
// "PROGRAM: out of memory while STEP" on standard error and exit status 1.
//
// ExitWhenMemoryRunsOut installs a new-handler that does so at the failing
// allocation itself, before any exception unwinds through a container left
// half-grown (abseil's hash tables, for one, cannot be destroyed after a
// failed rehash). The tool names its current step with SetStep and may
// register a cleanup (removing a working folder) that runs first; the
// process then ends at once (std::_Exit), without destructors.
//   int main(int argc, char** argv) {
//     return tools::RunExitingWhenMemoryRunsOut("lm_builder", Run, argc, argv);
//   }
//   // in Run: tools::SetStep("reading " + path);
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
// run first.
[[noreturn]] void ExitOutOfMemory();

// A tool's main: runs run(argc, argv) with ExitWhenMemoryRunsOut(program)
// installed and the step "reading the command line", and returns its exit
// status; a std::bad_alloc or std::length_error thrown out of it (by code
// that throws one itself) ends the process as ExitOutOfMemory does.
int RunExitingWhenMemoryRunsOut(const char* program, int (*run)(int, char**), int argc,
                                char** argv);

}  // namespace tools

#endif  // TOOLS_COMMON_OUT_OF_MEMORY_H_
