// Test-only preprocessing components, registered in the group
// "nlp::PreprocComponent":
//   PreprocFakeUpper      tokenize: upper-cases every token (ASCII).
//   PreprocFakeSplit      tokenize: cuts every token at '-'.
//   PreprocFakeDrop       tokenize: removes every segment.
//   PreprocFakeMark       annotate: appends the option "mark" (default "!")
//                         as appended text of each segment's last token.
//   PreprocFakeArbitrary  arbitrary mode: records which call it received.
//   PreprocFakeOptions    accepts only the options "model" and "mode"
//                         (Init is fatal on others, ValidateOptions reports
//                         them); keeps the model bytes it was given; its
//                         Tokenize and Annotate do nothing.
// Every Init and every call is appended to FakeCalls().
#ifndef NLP_PREPROC_INTERNAL_FAKE_PREPROC_COMPONENTS_FOR_TEST_H_
#define NLP_PREPROC_INTERNAL_FAKE_PREPROC_COMPONENTS_FOR_TEST_H_

#include <memory>
#include <string>
#include <vector>

#include "nlp/preproc/internal/preproc_component.h"

namespace nlp_test {

std::vector<std::string>& FakeCalls();

class FakeOptionsComponent : public nlp::PreprocComponent {
 public:
  void Init(const std::string& options) override;
  bool ValidateOptions(const std::string& options, std::string* error) const override;
  void Tokenize(const ExtendedPreprocOptions&,
                std::vector<std::unique_ptr<PreprocSegment>>*) override {}
  void Annotate(const ExtendedPreprocOptions&,
                std::vector<std::unique_ptr<PreprocSegment>>*) override {}
  std::string model_;
};

}  // namespace nlp_test

#endif  // NLP_PREPROC_INTERNAL_FAKE_PREPROC_COMPONENTS_FOR_TEST_H_
