// A generated dictionary of realistic shape for benchmarks and fuzz seeds.
//
// BuildSyntheticDictionary writes, for `num_words` distinct random source
// and target words (one-byte Latin coding), a source word list, a target
// word list, a phrase list (three alternatives per entry), an n-gram list
// (two continuations per record), a translation table that sends most
// source words to a target word and the others to an n-gram or phrase
// entry, a transliteration table and a C2C body, all with the payload
// writers. The same seed gives the same dictionary.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_TESTING_SYNTHETIC_DICTIONARY_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_TESTING_SYNTHETIC_DICTIONARY_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "translating/native_app/dictionary/dict_segments.h"
#include "translating/native_app/dictionary/testing/segment_payload_writer.h"

namespace translating::native_app::mergeddict::fixtures {

struct SyntheticDictionary {
  SegmentSet segments;  // Encoding first, then the lists, direction 0
  DictSegments dict;
  std::vector<std::string> source_words;  // by id - 2
  std::vector<std::string> target_words;  // by id - 2
  // Source ids of the n-gram records' continuations, by source id - 2
  // (empty when the word has no n-gram).
  std::vector<std::vector<int32_t>> continuations;

  // A sentence of `length` source ids that follows n-gram continuations
  // where it can.
  std::vector<int32_t> Sentence(int length, uint32_t seed) const;
};

std::unique_ptr<SyntheticDictionary> BuildSyntheticDictionary(int num_words, uint32_t seed);

}  // namespace translating::native_app::mergeddict::fixtures

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_TESTING_SYNTHETIC_DICTIONARY_H_
