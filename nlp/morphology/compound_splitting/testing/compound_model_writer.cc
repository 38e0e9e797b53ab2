/*
 * Builds test compound models. Each word is lower-cased and hashed, and the hash is either masked
 * and combined with a count into a vocabulary entry or cut to 32 bits as an exception value. The
 * vocabulary builders set the required fields and append those values, and WriteCompoundModel
 * serializes the vocabularies in the given order. The German helpers give every word one count,
 * add a fixed list of linking morphemes, and locate and read the word list.
 */
#include "nlp/morphology/compound_splitting/testing/compound_model_writer.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "absl/strings/str_split.h"
#include "base/logging.h"
#include "util/hash/string_hash.h"
#include "util/utf8/internal/unilib.h"

namespace nlp::fixtures {
namespace {

constexpr uint64_t kSeed = 0x2b992ddfa23249d6ull;

// Used by both entry makers, so words that differ only in case give the same value.
std::string Lower(absl::string_view word) {
  return UniLib::LowercaseString(word.data(), static_cast<int32_t>(word.size()));
}

}  // namespace

uint64_t CompoundVocabularyEntry(absl::string_view word, uint32_t count) {
  // The count lands in bits 40 to 63, so a count of 2^24 or more would lose its high bits; the
  // check makes that fatal instead.
  CHECK_LT(count, 1u << 24);
  const std::string lower = Lower(word);
  const uint64_t key = Hash64StringWithSeed(lower.data(), lower.size(), kSeed) & 0xFFFFFFFFFFull;
  return (uint64_t{count} << 40) | key;
}

uint64_t CompoundExceptionEntry(absl::string_view word) {
  const std::string lower = Lower(word);
  return Fingerprint64(lower.data(), lower.size()) & 0xFFFFFFFFull;
}

CompoundVocabulary MakeCompoundVocabulary(
    int32_t language, int32_t min_part_length, int32_t max_part_length,
    const std::vector<std::pair<std::string, uint32_t>>& words,
    const std::vector<std::string>& exceptions) {
  CompoundVocabulary vocab;
  vocab.set_language(language);
  vocab.set_min_part_length(min_part_length);
  vocab.set_max_part_length(max_part_length);
  for (const auto& [word, count] : words) vocab.add_entries(CompoundVocabularyEntry(word, count));
  for (const std::string& word : exceptions) vocab.add_exceptions(CompoundExceptionEntry(word));
  return vocab;
}

std::string WriteCompoundModel(const std::vector<CompoundVocabulary>& vocabularies) {
  CompoundVocabularies model;
  for (const CompoundVocabulary& vocab : vocabularies) *model.add_vocabulary() = vocab;
  return model.SerializeAsString();
}

CompoundVocabulary MakeGermanVocabulary(const std::vector<std::string>& words, uint32_t count) {
  CompoundVocabulary vocab = MakeCompoundVocabulary(5, 3, 30, {});
  for (const std::string& word : words) vocab.add_entries(CompoundVocabularyEntry(word, count));
  for (const char* morpheme : {"s", "es", "n", "en", "e", "er", "ens"}) {
    vocab.mutable_morphemes()->add_linking_morphemes(morpheme);
  }
  return vocab;
}

std::string GermanCompoundPartsPath() {
  const char* root = std::getenv("LV_SOURCE_DIR");
  return std::string(root != nullptr ? root : ".") +
         "/nlp/morphology/compound_splitting/testing/data/german_compound_parts.txt";
}

// Appends without clearing the vector and keeps each line as read, with no trimming, so trailing
// spaces or a carriage return stay in the word. An empty file still returns true.
bool ReadWordList(const std::string& path, std::vector<std::string>* words) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    words->push_back(line);
  }
  return true;
}

}  // namespace nlp::fixtures
