/*
 * Keeps the process-exiting mark in one atomic flag; release stores pair with acquire loads.
 */
#include "base/process_exiting.h"

#include <atomic>

namespace {

std::atomic<bool> process_exiting{false};

}  // namespace

void SetProcessExiting() { process_exiting.store(true, std::memory_order_release); }

bool ProcessExiting() { return process_exiting.load(std::memory_order_acquire); }
