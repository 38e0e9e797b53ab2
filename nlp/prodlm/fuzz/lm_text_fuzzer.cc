// Fuzz entry point: text files through the LM builder's parsers. The first
// byte picks the format (even: n-gram list, odd: ARPA); the rest is the
// file. What parses, when small, is also built into a model and loaded.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "nlp/approx_map/testing/aligned_buffer.h"
#include "nlp/prodlm/internal/offline_lm_approx_map.h"
#include "nlp/prodlm/testing/lm_builder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // A copy of exactly the file, so reads past it are caught.
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::vector<nlp::fixtures::NgramEntry> entries;
  std::string error;
  const bool parsed = (data[0] & 1) ? nlp::fixtures::ParseArpa(text, &entries, &error)
                                    : nlp::fixtures::ParseNgramList(text, &entries, &error);
  if (!parsed || entries.empty() || entries.size() > 64) return 0;
  size_t words = 0;
  for (const auto& entry : entries) words += entry.words.size();
  if (words > 256) return 0;

  nlp::fixtures::LmBuildOptions options;
  options.padding_factor = 1;
  std::string segment;
  nlp::fixtures::LmBuildReport report;
  if (!nlp::fixtures::BuildFromWords(entries, options, &segment, &report)) return 0;
  const nlp::fixtures::AlignedBuffer aligned(segment);
  bool success = false;
  uint64_t consumed = 0;
  ApproxMapLM lm(aligned.data(), aligned.size(), 1, &success, &consumed);
  if (!success || consumed > segment.size()) __builtin_trap();
  return 0;
}
