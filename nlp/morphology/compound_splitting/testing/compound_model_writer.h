// Test-only writer of compound models: packs words into vocabulary entries
// and exception values with the system's hashes and serialises the model.
// Words are lower-cased (UniLib::LowercaseString) before hashing, as the
// splitter looks them up.
#ifndef NLP_MORPHOLOGY_COMPOUND_SPLITTING_TESTING_COMPOUND_MODEL_WRITER_H_
#define NLP_MORPHOLOGY_COMPOUND_SPLITTING_TESTING_COMPOUND_MODEL_WRITER_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/string_view.h"
#include "nlp/morphology/compound_splitting/compound_vocabulary.pb.h"

namespace nlp::fixtures {

// Bits 0-39: low 40 bits of Hash64StringWithSeed(lower-cased word,
// 0x2b992ddfa23249d6); bits 40-63: count (at most 2^24 - 1).
uint64_t CompoundVocabularyEntry(absl::string_view word, uint32_t count);
// Low 32 bits of Fingerprint64(lower-cased word).
uint64_t CompoundExceptionEntry(absl::string_view word);

// A vocabulary with the required fields and the given words and counts.
CompoundVocabulary MakeCompoundVocabulary(
    int32_t language, int32_t min_part_length, int32_t max_part_length,
    const std::vector<std::pair<std::string, uint32_t>>& words,
    const std::vector<std::string>& exceptions = {});

// The model of the vocabularies, serialised.
std::string WriteCompoundModel(const std::vector<CompoundVocabulary>& vocabularies);

// A German model built from a word list (one word per line, '#' comments):
// every word with count `count`, German linking morphemes (s, es, n, en,
// e, er, ens) and min/max part lengths 3 and 30, base cost 10.
CompoundVocabulary MakeGermanVocabulary(const std::vector<std::string>& words, uint32_t count);
// Reads a word list file; false when it cannot be read.
bool ReadWordList(const std::string& path, std::vector<std::string>* words);

}  // namespace nlp::fixtures

#endif  // NLP_MORPHOLOGY_COMPOUND_SPLITTING_TESTING_COMPOUND_MODEL_WRITER_H_
