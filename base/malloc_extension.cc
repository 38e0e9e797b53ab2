/*
 * Stubs for allocator hooks: no numeric property is ever available, so StackSizeMultiplier always
 * returns 1.
 */
#include "base/malloc_extension.h"

namespace base {

std::optional<size_t> MallocNumericProperty(const std::string& name) { return std::nullopt; }

void MallocMarkThreadIdle() {}

void MallocReleaseMemoryToSystem(size_t bytes) {}

size_t StackSizeMultiplier() {
  return MallocNumericProperty("dynamic_tool.stack_size_multiplier").value_or(1);
}

}  // namespace base
