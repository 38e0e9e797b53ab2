// Writer-made dictionaries for tests of the dictionary state, the loader
// and the fuzz seeds: the three files of one direction of a pair.
//
// "both": an Encoding (ClassLatinEncoding: the OCR index accepts it), two
// source word lists (shared, then source-only, ids from 2) and a target
// word list (ids from 100). "from": the source translation table covering
// both source lists (one word to one word), then `extra` segments in
// order (each placed 8-byte aligned in the file when its data must be).
// "update": `update` segments, else only End. Source-side types have the
// low bit `side` (1 when the target code sorts before the source code);
// extra segments are given with LangA types and flipped to their side
// (`target_side` extras to the other side); C2C types stay as given.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_TESTING_STATE_DICTIONARY_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_TESTING_STATE_DICTIONARY_H_

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "translating/native_app/dictionary/testing/container_writer.h"

namespace translating::native_app::mergeddict::fixtures {

struct ExtraSegment {
  SegmentSpec spec;  // LangA type
  bool target_side = false;
};

struct StateDictionaryOptions {
  std::string src = "en";
  std::string trg = "es";
  // Source word -> target word, lower-case ASCII; at least two entries.
  std::vector<std::pair<std::string, std::string>> translations = {
      {"hello", "hola"}, {"world", "mundo"}, {"good", "buenos"}, {"morning", "dias"},
      {"cat", "gato"},   {"the", "el"}};
  std::vector<ExtraSegment> extra;
  std::vector<ExtraSegment> update;
  // Put the second Encoding (a copy of the first) behind the lists.
  bool two_encodings = false;
  // All source words in the shared list, no source-only list.
  bool one_source_list = false;
};

struct StateDictionary {
  int side = 0;
  std::string both, from, update;
  std::map<std::string, uint32_t> src_ids;  // coded word -> id
  std::map<std::string, uint32_t> trg_ids;
  uint32_t src_next = 0;         // one past the last source id
  uint32_t table_checksum = 0;   // of the translation table
  uint32_t table_length = 0;
  std::vector<std::string> Files() const { return {both, from, update}; }
};

StateDictionary BuildStateDictionary(const StateDictionaryOptions& options);

// A target language model ("SANDOM00" data, minor version 1: padding 8)
// of the given words, as a TargetLangModel extra segment.
ExtraSegment TargetLanguageModel(const std::vector<std::string>& words, uint8_t minor = 1);

}  // namespace translating::native_app::mergeddict::fixtures

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_TESTING_STATE_DICTIONARY_H_
