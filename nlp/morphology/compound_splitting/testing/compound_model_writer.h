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

// A German vocabulary (language 5) of compound parts: every word with the
// same count, the linking morphemes s, es, n, en, e, er and ens, minimum
// and maximum part lengths 3 and 30, default weights.
CompoundVocabulary MakeGermanVocabulary(const std::vector<std::string>& words, uint32_t count);
// Appends the words of a word-list file (one per line, '#' starts a
// comment line); false when it cannot be read.
// The German compound parts of testing/data (from the source tree named by
// the LV_SOURCE_DIR environment variable, else the working directory).
std::string GermanCompoundPartsPath();
bool ReadWordList(const std::string& path, std::vector<std::string>* words);

}  // namespace nlp::fixtures

#endif  // NLP_MORPHOLOGY_COMPOUND_SPLITTING_TESTING_COMPOUND_MODEL_WRITER_H_
