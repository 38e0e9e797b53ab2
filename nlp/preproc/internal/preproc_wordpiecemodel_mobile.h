// nlp::PreprocWordPieceModelMobile: the preprocessing component that cuts
// tokens into word pieces for the neural engine. Registered as
// "PreprocWordPieceModelMobile" in the group "nlp::PreprocComponent".
//
// Options: "model_pb_str" (the serialised nlp.WordPieceModelPB, usually a
// "#BINDATA#" value; empty or absent: the component does nothing) and
// "mode" ("ANNOTATE" (default) or "TOKENIZE", any ASCII case).
// Each token's text is cut at blanks and every word is encoded; runs of
// unknown-character pieces are joined. In tokenize mode the token is
// replaced by its pieces; in annotate mode the pieces, joined with " ", are
// added as a REPLACEMENT_TEXT label of the token.
//
// Init ends the process on an unknown option, a bad mode or a model that
// does not load; ValidateOptions reports all of these instead, so a
// dictionary's spec is checked before the pipeline is built. A token none
// of whose words can be encoded is left as it is, with an ERROR (in
// tokenize mode an empty one becomes the lone begin-of-word mark, since a
// token cannot be empty); for the same reason tokenize mode drops empty
// pieces.
#ifndef NLP_PREPROC_INTERNAL_PREPROC_WORDPIECEMODEL_MOBILE_H_
#define NLP_PREPROC_INTERNAL_PREPROC_WORDPIECEMODEL_MOBILE_H_

#include <memory>
#include <string>
#include <vector>

#include "nlp/lexmora/vesk/nmt_decoder/wordpiece_preprocessor.h"
#include "nlp/preproc/internal/preproc_component.h"

namespace nlp {

class PreprocWordPieceModelMobile : public PreprocComponent {
 public:
  PreprocWordPieceModelMobile() = default;
  ~PreprocWordPieceModelMobile() override = default;

  void Init(const std::string& options) override;
  void Tokenize(const ExtendedPreprocOptions& options,
                std::vector<std::unique_ptr<PreprocSegment>>* segments) override;
  void Annotate(const ExtendedPreprocOptions& options,
                std::vector<std::unique_ptr<PreprocSegment>>* segments) override;
  bool ValidateOptions(const std::string& options, std::string* error) const override;

 private:
  // The pieces of all words of `text`, runs of unknown pieces joined.
  std::vector<std::string> EncodeToken(const std::string& text) const;

  std::unique_ptr<WordpiecePreprocessor> wpm_;
};

}  // namespace nlp

#endif  // NLP_PREPROC_INTERNAL_PREPROC_WORDPIECEMODEL_MOBILE_H_
