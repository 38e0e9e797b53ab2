// Fuzz entry point: the input is a reordering model's memory image. It is
// loaded in place (copied to aligned storage first, as a dictionary holds
// it) and, loaded or not, reorders a few short sentences.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "absl/strings/str_cat.h"
#include "nlp/tovi/components/common/mobile/pointer-encoding.h"
#include "nlp/tovi/components/reordering/sort/mobile/sort-reordering.h"

using namespace nlp_tovi::mobile;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::vector<uint64_t> storage(size / sizeof(uint64_t) + 1);
  std::memcpy(storage.data(), data, size);
  SortReordering model({{"model_data_address", SimplePtoa(storage.data())},
                        {"model_data_size", absl::StrCat(size)}});
  std::vector<std::vector<int32_t>> orders;
  std::vector<int64_t> values;
  for (const std::vector<absl::string_view>& words :
       {std::vector<absl::string_view>{"a", "b", "#c", "d", "\xE6\x97\xA5"},
        std::vector<absl::string_view>{"#x"}, std::vector<absl::string_view>{}}) {
    model.Reorder(1, words, &orders, &values);
  }
  return 0;
}
