// Writer-made dictionaries that the real engines translate with: an
// English-to-Spanish phrase-based one (word translations, decoder options
// and a target language model), a neural one (a trained model's blocks read
// from its directory), and phrase-based Spanish-to-English and
// English-to-German ones for translation through English. WriteStateDictionary puts the three files of a
// direction into a directory under their version-25 names.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_TESTING_DEMO_DICTIONARIES_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_TESTING_DEMO_DICTIONARIES_H_

#include <string>

#include "translating/native_app/dictionary/testing/state_dictionary.h"

namespace translating::native_app::mergeddict::fixtures {

StateDictionaryOptions PhraseDemoDictionary();
// The same with one more word ("bird"): its source lists differ, so an OCR
// cache built for PhraseDemoDictionary is stale for it.
StateDictionaryOptions RevisedPhraseDemoDictionary();
// The two hops of a Spanish-to-German translation through English, each
// phrase-based with a language model of its target.
StateDictionaryOptions SpanishEnglishDemoDictionary();
StateDictionaryOptions EnglishGermanDemoDictionary();

// `model_dir` holds model.img, src_vocab.txt, trg_vocab.txt,
// src_wordpiece_model.pb and options.txt ("name: value" lines). False with
// *error when a file is missing or an option line is not understood.
bool NeuralDemoDictionary(const std::string& model_dir, StateDictionaryOptions* options,
                          std::string* error);

bool WriteStateDictionary(const std::string& dir, const StateDictionaryOptions& options,
                          std::string* error);

}  // namespace translating::native_app::mergeddict::fixtures

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_TESTING_DEMO_DICTIONARIES_H_
