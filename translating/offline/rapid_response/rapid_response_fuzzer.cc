// Rule-file bytes in; the loaded rule set's matching and post-edits out.
// The first byte picks the rule set: 0 fallback, 1 neural, 2 speech.
#include <string>
#include <vector>

#include "translating/offline/rapid_response/fallback_to_pb.h"
#include "translating/offline/rapid_response/nmt_rapid_response.h"
#include "translating/offline/rapid_response/stt_rapid_response.h"

using namespace translating::offline;

// An empty input has no selector byte and is ignored. The bytes after the first form the rule
// file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string file(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string sentence = "the quick brown fox";
  // The remainder by 3 maps every selector byte to a rule set, so byte 3 also selects the fallback
  // rules.
  switch (data[0] % 3) {
    case 0: {
      const FallbackToPBRuleSet rules(file);
      if (rules.ok()) rules.Matches(sentence);
      break;
    }
    case 1: {
      const NmtRapidResponseRuleSet rules(file);
      if (!rules.ok()) break;
      const std::vector<std::string> source = {"the", "quick", "brown", "fox"};
      DecodeOut out;
      out.tokens = {"der", "schnelle", "braune", "Fuchs", "."};
      // Every weight is 0.25, giving one row per source word and one entry per token, as Apply's
      // checks require.
      out.align_prob.assign(source.size(), std::vector<float>(out.tokens.size(), 0.25f));
      rules.Apply(source.data(), static_cast<int>(source.size()), &out);
      break;
    }
    default: {
      const SttRapidResponseRuleSet rules(file);
      std::string target;
      if (rules.ok()) rules.Lookup(sentence, &target);
      break;
    }
  }
  return 0;
}
