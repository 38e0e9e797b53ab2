// The allocator extension points the base runtime asks: a numeric property,
// an argument-less idle mark and the release of n bytes to the system. The
// host allocator offers none of them: the property is never available and
// the other two do nothing.
#ifndef BASE_MALLOC_EXTENSION_H_
#define BASE_MALLOC_EXTENSION_H_

#include <cstddef>
#include <optional>
#include <string>

namespace base {

std::optional<size_t> MallocNumericProperty(const std::string& name);
void MallocMarkThreadIdle();
void MallocReleaseMemoryToSystem(size_t bytes);

// The "dynamic_tool.stack_size_multiplier" property, or 1 when unavailable.
size_t StackSizeMultiplier();

}  // namespace base

#endif  // BASE_MALLOC_EXTENSION_H_
