// "char" and "char-bigram" over parser states (family "parser+index feature
// function"): the sentence functions of segmentation-features.h on the
// state's sentence, with one extra value for the root (focus -1): the inner
// domain size, so the domain grows by one.
#ifndef NLP_TOVI_COMPONENTS_SEGMENTATION_MOBILE_PARSER_SEGMENTATION_FEATURES_H_
#define NLP_TOVI_COMPONENTS_SEGMENTATION_MOBILE_PARSER_SEGMENTATION_FEATURES_H_

#include "nlp/tovi/components/dependencies/mobile/parser-features.h"
#include "nlp/tovi/components/segmentation/mobile/segmentation-features.h"

namespace nlp_tovi {
namespace mobile {

// T is the inner sentence function.
template <class T>
class BasicParserSentenceFeatureFunction : public ParserIndexFeature {
 public:
  // Hands descriptor, prefix and extractor to the inner function (whose own
  // Setup is not called).
  bool Setup(TaskContext* context) override {
    inner_.set_descriptor(descriptor());
    inner_.set_prefix(prefix());
    inner_.set_extractor(extractor());
    return true;
  }

  bool Init(TaskContext* context) override {
    if (!inner_.Init(context)) return false;
    root_value_ = inner_.feature_type()->GetDomainSize();
    set_feature_type(new RootFeatureType(Name(), *inner_.feature_type(), root_value_));
    return true;
  }

  void RequestWorkspaces(WorkspaceRegistry* registry) override {
    inner_.RequestWorkspaces(registry);
  }

  void Preprocess(WorkspaceSet* workspaces, ParserState* state) const override {
    inner_.Preprocess(workspaces, state->sentence());
  }

  FeatureValue Compute(const WorkspaceSet& workspaces, const ParserState& state,
                       int index) const override {
    if (index == ParserState::kRoot) return root_value_;
    return inner_.Compute(workspaces, *state.sentence(), index);
  }

 private:
  T inner_;
  FeatureValue root_value_ = -1;
};

using ParserCharFeatureFunction = BasicParserSentenceFeatureFunction<CharFeatureFunction>;
using ParserCharBigramFeatureFunction =
    BasicParserSentenceFeatureFunction<CharBigramFeatureFunction>;

}  // namespace mobile
}  // namespace nlp_tovi

#endif  // NLP_TOVI_COMPONENTS_SEGMENTATION_MOBILE_PARSER_SEGMENTATION_FEATURES_H_
