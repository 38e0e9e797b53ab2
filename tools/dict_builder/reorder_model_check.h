// Checks a word reordering model (--reorder-model) as the dictionary's
// preprocessing will open it: the library's own reader over the memory
// image (signature, task spec, networks, tag map), so that a file the load
// would log as broken and then ignore is refused before anything is built.
#ifndef TOOLS_DICT_BUILDER_REORDER_MODEL_CHECK_H_
#define TOOLS_DICT_BUILDER_REORDER_MODEL_CHECK_H_

#include <string>

namespace translating::dict_builder {

// True when `image` is a reordering model the library can use; otherwise
// false with "<path> is not a usable reordering model: <reason>".
bool CheckReorderModel(const std::string& image, const std::string& path, std::string* error);

}  // namespace translating::dict_builder

#endif  // TOOLS_DICT_BUILDER_REORDER_MODEL_CHECK_H_
