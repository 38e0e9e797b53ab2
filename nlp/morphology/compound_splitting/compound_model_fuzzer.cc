// Compound-model bytes and words in; the model parsed, validated and, when
// it passes, built into a splitter that splits the words.
//
// Input layout: a 4-byte little-endian model length, the model bytes, then
// the text to split (blank- and TAB-separated words). A length beyond the
// input takes all of it as the model.
#include <cstddef>
#include <cstdint>
#include <string>

#include "nlp/morphology/compound_splitting/compound_splitter.h"
#include "nlp/morphology/compound_splitting/compound_vocabulary.pb.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const size_t claimed = data[0] | (data[1] << 8) | (data[2] << 16) | (size_t{data[3]} << 24);
  const size_t model_size = claimed < size - 4 ? claimed : size - 4;
  const std::string model(reinterpret_cast<const char*>(data) + 4, model_size);
  const std::string text(reinterpret_cast<const char*>(data) + 4 + model_size,
                         size - 4 - model_size);

  nlp::CompoundVocabularies vocabularies;
  if (!vocabularies.ParseFromString(model)) return 0;
  std::string error;
  if (!nlp::CompoundSplitter::Validate(vocabularies, &error)) return 0;
  const nlp::CompoundSplitter splitter(vocabularies);
  for (const nlp::CompoundVocabulary& vocab : vocabularies.vocabulary()) {
    for (const bool attach : {false, true}) {
      std::string rewritten = text;
      splitter.SplitText(vocab.language(), &attach, &rewritten);
    }
  }
  return 0;
}
