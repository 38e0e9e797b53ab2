// Word segmentation by a per-character binary classifier.
//
// BinarySegmenter(provider name) loads the named provider's network and
// task context; is_valid() tells whether that worked. Segment(text) cuts
// the text into words: a space character ends the current word and is
// dropped; the first character and every character after a space start a
// word; otherwise the network decides (label 1 starts a word, 0 joins the
// current one; equal scores join). A model whose "language" is English only
// consults the network next to punctuation or before an apostrophe; the
// characters it consults go through the network together. Output
// tokens hold word, start and end (inclusive) byte offsets into `text`;
// words failing TokenHasValidOffsets are dropped; invalid UTF-8 yields no
// words. Segment keeps all state in the call and is safe on many threads.
//
// SegmenterForTranslate is the segmenter over the built-in model.
#ifndef NLP_TOVI_COMPONENTS_SEGMENTATION_MOBILE_BINARY_SEGMENTER_H_
#define NLP_TOVI_COMPONENTS_SEGMENTATION_MOBILE_BINARY_SEGMENTER_H_

#include <memory>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "nlp/tovi/components/common/mobile/batched-embedding-network.h"
#include "nlp/tovi/components/common/mobile/embedding-feature-extractor.h"
#include "nlp/tovi/components/common/mobile/embedding-network.h"
#include "nlp/tovi/components/common/mobile/sentence.pb.h"

namespace nlp_tovi {
namespace mobile {

// A classifier of one token of a sentence by an embedding network over the
// features of the extractor with the given parameter prefix.
class EmbeddingNetworkClassifier {
 public:
  explicit EmbeddingNetworkClassifier(const std::string& arg_prefix)
      : extraction_(arg_prefix) {}

  bool valid() const { return valid_; }
  int language() const { return language_; }

  // Builds the network from `params` and sets the extraction up from a copy
  // of `context` plus `extra_parameter` = `extra_value`. False (invalid)
  // when the network or the features cannot be built.
  bool Init(const EmbeddingNetworkParams& params, const TaskContext& context,
            const std::string& extra_parameter, const std::string& extra_value);

  void Preprocess(WorkspaceSet* workspaces, Sentence* sentence) const {
    extraction_.Preprocess(workspaces, sentence);
  }

  // The label with the first largest score for token `index`, the network
  // run for this token alone.
  int Classify(const WorkspaceSet& workspaces, const Sentence& sentence, int index,
               std::vector<FeatureVector>* features, std::vector<float>* scores) const;

  // The labels of tokens `indexes` from one pass of the network over all of
  // them: labels[k] and row k of `scores` for token indexes[k], Classify's
  // label and (within float rounding) scores.
  void ClassifyTokens(const WorkspaceSet& workspaces, const Sentence& sentence,
                      const std::vector<int>& indexes, std::vector<int>* labels,
                      BatchedEmbeddingNetwork::ScoreMatrix* scores) const;

  int num_spaces() const { return extraction_.extractor().NumEmbeddings(); }

 private:
  EmbeddingFeatureExtraction extraction_;
  std::unique_ptr<EmbeddingNetwork> network_;
  std::unique_ptr<BatchedEmbeddingNetwork> batched_network_;
  bool valid_ = false;
  int language_ = 0;
};

class SegmenterInterface {
 public:
  virtual ~SegmenterInterface() = default;
  virtual bool is_valid() const = 0;
  // Deletes what `tokens` holds, then appends the words of `text`.
  virtual void Segment(absl::string_view text, std::vector<Token*>* tokens) const = 0;
};

class BinarySegmenter : public SegmenterInterface {
 public:
  explicit BinarySegmenter(const std::string& model_provider_name);
  ~BinarySegmenter() override;

  bool is_valid() const override { return classifier_->valid(); }
  void Segment(absl::string_view text, std::vector<Token*>* tokens) const override;

  const EmbeddingNetworkClassifier& classifier() const { return *classifier_; }

 private:
  std::unique_ptr<EmbeddingNetworkClassifier> classifier_;
};

class SegmenterForTranslate : public BinarySegmenter {
 public:
  SegmenterForTranslate();
};

}  // namespace mobile
}  // namespace nlp_tovi

#endif  // NLP_TOVI_COMPONENTS_SEGMENTATION_MOBILE_BINARY_SEGMENTER_H_
