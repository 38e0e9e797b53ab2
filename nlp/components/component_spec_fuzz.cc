// Fuzz entry point: random bytes as a spec list read from a file, through
// every validating parse. Nothing may crash or read outside the input.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "absl/strings/string_view.h"
#include "nlp/components/component_spec.h"
#include "nlp/components/component_utilities.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Copied so that a read past the end is caught by the sanitizers.
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::string error;
  ComponentOptionPairs pairs;
  ParseComponentOptions(input, &pairs, &error);
  std::set<std::string> specs;
  if (!SplitComponentSpecs(input, &specs, &error)) return 0;
  for (const std::string& spec : specs) {
    std::string printable;
    SpecForLogging(spec, &printable, &error);
    std::unique_ptr<ComponentSpec> parsed = ComponentSpec::Parse(spec, &error);
    if (parsed == nullptr) continue;
    parsed->DebugString();
    ParseComponentOptions(parsed->GetOptions(), &pairs, &error);
  }
  return 0;
}
