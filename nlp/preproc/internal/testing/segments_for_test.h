// Test helpers: segments of plain tokens and their texts.
#ifndef NLP_PREPROC_INTERNAL_TESTING_SEGMENTS_FOR_TEST_H_
#define NLP_PREPROC_INTERNAL_TESTING_SEGMENTS_FOR_TEST_H_

#include <memory>
#include <string>
#include <vector>

#include "nlp/common/segment.pb.h"
#include "nlp/preproc/internal/preproc_segment.h"
#include "nlp/preproc/internal/preproc_utilities.h"

namespace nlp::fixtures {

using Segments = std::vector<std::unique_ptr<PreprocSegment>>;

// One owned segment with a token per text.
inline std::unique_ptr<PreprocSegment> MakeSegment(const std::vector<std::string>& tokens) {
  auto segment = std::make_unique<PreprocSegment>(new nlp::Segment);
  for (const std::string& token : tokens) segment->AddToken(token);
  return segment;
}

inline Segments OneSegment(const std::vector<std::string>& tokens) {
  Segments segments;
  segments.push_back(MakeSegment(tokens));
  return segments;
}

// The token texts of a segment.
inline std::vector<std::string> Texts(const PreprocSegment& segment) {
  std::vector<std::string> texts;
  for (const auto& token : segment.segment()->tokens()) texts.push_back(token.text());
  return texts;
}

// The final forms of a segment's tokens.
inline std::vector<std::string> FinalForms(const PreprocSegment& segment) {
  std::vector<std::string> forms;
  for (const auto& token : segment.segment()->tokens()) {
    forms.push_back(PreprocUtilities::GetTokenOutputText(token));
  }
  return forms;
}

// The labels of token i's annotation of `type` (empty when absent).
inline std::vector<std::string> Labels(const PreprocSegment& segment, int i,
                                       nlp::TokenAnnotationType type) {
  std::vector<std::string> labels;
  const nlp::Token& token = segment.segment()->tokens(i);
  const int index = PreprocSegment::FindTokenAnnotation(token, type);
  if (index < 0) return labels;
  for (const auto& label : token.annotations(index).labels()) labels.push_back(label.text());
  return labels;
}

}  // namespace nlp::fixtures

#endif  // NLP_PREPROC_INTERNAL_TESTING_SEGMENTS_FOR_TEST_H_
