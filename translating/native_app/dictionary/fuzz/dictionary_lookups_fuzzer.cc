// Segments of a dictionary in; every dictionary look-up out.
#include <map>
#include <string>
#include <vector>

#include "translating/native_app/dictionary/dict_segments.h"
#include "translating/native_app/dictionary/fuzz/fuzz_input.h"
#include "translating/native_app/dictionary/lexicon_items.h"
#include "translating/native_app/dictionary/nearby_lookup.h"
#include "translating/native_app/dictionary/phrase_table.h"
#include "translating/native_app/dictionary/transliteration.h"
#include "translating/native_app/dictionary/word_text.h"

using namespace translating::native_app::mergeddict;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<SegmentEntry> segments = fuzz::SplitSegments(data, size);
  DictSegments state;
  // A set that CollectDictSegments refuses ends the run; every look-up below assumes a collected
  // state.
  if (!CollectDictSegments(segments, 0, &state)) return 0;
  // Source words of the dictionary itself, with a few that no list holds.
  std::vector<std::string> tokens = {"Hello", "the", "xyz"};
  // Source word ids 2 to 9 follow the three fixed tokens, so tokens[3] and tokens[4] are the words
  // for ids 2 and 3.
  for (uint32_t id = 2; id < 10; ++id) tokens.push_back(SourceWordText(state, id));
  std::vector<std::string> internal;
  std::vector<int32_t> ids;
  // The ids found here are what BuildPhraseTable reads, so the phrase table is built from real
  // look-up results.
  LookupSourceTokens(state, tokens, &internal, &ids);
  BuildPhraseTable(state, ids);
  std::string output;
  // Two dictionary words joined by a space give the STT look-up a phrase it may hold.
  LookupDictionarySTT(state, tokens[3] + " " + tokens[4], &output);
  std::string translation;
  // Target words for ids 2 to 7, each followed by a space, form a text to transliterate.
  for (uint32_t id = 2; id < 8; ++id) translation += TargetWordText(state, id) + " ";
  TransliterateTranslation(state, translation);
  std::multimap<std::string, std::string> lexicon;
  for (const std::string& token : tokens) CollectLexiconItems(state, token, true, &lexicon);
  TargetWordTextCased(state, 3, 2);
  return 0;
}
