// Feature extraction over a parser state. Two families:
//   "parser feature function" (FeatureFunction<ParserState>): no focus;
//     "input" and "stack" fix a focus token (Input(argument) and
//     Stack(argument)) for nested functions of the second family;
//   "parser+index feature function" (FeatureFunction<ParserState, int>):
//     "offset" moves the focus by its argument (-2 when the focus or the
//     result leaves [-1, NumTokens())); "token" evaluates nested sentence
//     functions ("sentence+index feature function") on the state's sentence.
// A feature text thus reads, for example, "input(1).token.word-byte".
// ReorderingFeatureExtractor is the embedding extractor over parser states
// with the parameter prefix "tolvan_parser".
#ifndef NLP_TOVI_COMPONENTS_DEPENDENCIES_MOBILE_PARSER_FEATURES_H_
#define NLP_TOVI_COMPONENTS_DEPENDENCIES_MOBILE_PARSER_FEATURES_H_

#include "nlp/tovi/components/common/mobile/embedding-feature-extractor.h"
#include "nlp/tovi/components/common/mobile/fel/feature-extractor.h"
#include "nlp/tovi/components/common/mobile/sentence-features.h"
#include "nlp/tovi/components/dependencies/mobile/parser_state.h"

namespace nlp_tovi {
namespace mobile {

using ParserFeature = FeatureFunction<ParserState>;
using ParserIndexFeature = FeatureFunction<ParserState, int>;
using ParserExtractor = FeatureExtractor<ParserState>;

LV_TOVI_DECLARE_CLASS_REGISTRY(ParserFeature);
LV_TOVI_DECLARE_CLASS_REGISTRY(ParserIndexFeature);

class InputParserLocator : public FeatureAddFocusLocator<InputParserLocator, ParserState> {
 public:
  int GetFocus(const WorkspaceSet& workspaces, const ParserState& state) const {
    return state.Input(argument());
  }
};

class StackParserLocator : public FeatureAddFocusLocator<StackParserLocator, ParserState> {
 public:
  int GetFocus(const WorkspaceSet& workspaces, const ParserState& state) const {
    return state.Stack(argument());
  }
};

class OffsetFeatureLocator : public FeatureLocator<OffsetFeatureLocator, ParserState, int> {
 public:
  int GetFocus(const WorkspaceSet& workspaces, const ParserState& state, int focus) const;
};

class ParserTokenFeatureFunction
    : public NestedFeatureFunction<SentenceFeature, ParserState, int> {
 public:
  void Preprocess(WorkspaceSet* workspaces, ParserState* state) const override;
  void Evaluate(const WorkspaceSet& workspaces, const ParserState& state, int focus,
                FeatureVector* result) const override;
  // -1 without nested functions.
  FeatureValue Compute(const WorkspaceSet& workspaces, const ParserState& state,
                       int focus) const override;
};

class ReorderingFeatureExtractor
    : public EmbeddingFeatureExtractor<ParserExtractor, ParserState> {
 public:
  ReorderingFeatureExtractor() : EmbeddingFeatureExtractor("tolvan_parser") {}
};

}  // namespace mobile
}  // namespace nlp_tovi

#endif  // NLP_TOVI_COMPONENTS_DEPENDENCIES_MOBILE_PARSER_FEATURES_H_
