/*
 * Keeps the program name, a step buffer and a cleanup in file-level state so that ExitOutOfMemory
 * can write its line without allocating. ExitWhenMemoryRunsOut sends failed allocations there
 * through the new-handler. RunExitingWhenMemoryRunsOut also sends std::bad_alloc and
 * std::length_error that escape run there.
 */
#include "tools/common/out_of_memory.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

namespace tools {
namespace {

const char* program_name = "tool";
char current_step[401] = "starting";

std::function<void()>& Cleanup() {
  // Allocated once and never freed, so the cleanup stays reachable however late the process ends.
  static std::function<void()>* cleanup = new std::function<void()>;
  return *cleanup;
}

void WriteAll(const char* text) {
  size_t left = strlen(text);
  while (left > 0) {
    const ssize_t n = write(STDERR_FILENO, text, left);
    // A failed or zero-byte write stops the loop; the line is best effort.
    if (n <= 0) return;
    text += n;
    left -= static_cast<size_t>(n);
  }
}

void OnOutOfMemory() { ExitOutOfMemory(); }

}  // namespace

void ExitWhenMemoryRunsOut(const char* program) {
  program_name = program;
  std::set_new_handler(OnOutOfMemory);
}

void SetStep(absl::string_view step) {
  // A 508-byte step is cut to 400 bytes, leaving room for the terminator.
  const size_t n = std::min(step.size(), sizeof(current_step) - 1);
  memcpy(current_step, step.data(), n);
  current_step[n] = '\0';
}

void SetOutOfMemoryCleanup(std::function<void()> cleanup) { Cleanup() = std::move(cleanup); }

void ExitOutOfMemory() {
  // An allocation that fails inside the cleanup throws there and stops it.
  std::set_new_handler(nullptr);
  WriteAll(program_name);
  WriteAll(": out of memory while ");
  WriteAll(current_step);
  WriteAll("\n");
  if (Cleanup()) {
    try {
      Cleanup()();
    } catch (...) {
    }
  }
  std::_Exit(1);
}

int RunExitingWhenMemoryRunsOut(const char* program, int (*run)(int, char**), int argc,
                                char** argv) {
  ExitWhenMemoryRunsOut(program);
  SetStep("reading the command line");
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  ExitOutOfMemory();
}

}  // namespace tools
