// The two feature functions that read a value stored with the phrase pair:
// "CDEFAULT" (canonical name "CDefault") and "PHRASE". With the decoder
// front's feature order they read value 0 (1.0 for identity pairs) and
// value 1 (the phrase-table score).
#ifndef NLP_MORVA_MT_PHRASE_FEATURES_H_
#define NLP_MORVA_MT_PHRASE_FEATURES_H_

#include <string>

#include "nlp/morva/mt/feature_function.h"

namespace morva_mt {

class CDefault : public PhraseFeatureFunction {
 public:
  using PhraseFeatureFunction::PhraseFeatureFunction;
  std::string GetFFName() const override { return "CDEFAULT"; }
};

class PHRASE : public PhraseFeatureFunction {
 public:
  using PhraseFeatureFunction::PhraseFeatureFunction;
  std::string GetFFName() const override { return "PHRASE"; }
};

}  // namespace morva_mt

#endif  // NLP_MORVA_MT_PHRASE_FEATURES_H_
