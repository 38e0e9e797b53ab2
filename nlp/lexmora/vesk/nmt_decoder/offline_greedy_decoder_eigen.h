// Greedy search over the neural network: for a batch of source lines of
// word pieces, encode once, then step the decoder taking every sentence's
// best target id until each has produced "</s>" or the length limit is
// reached. A target id that stands for an unknown word (a copy id of the
// target vocabulary) is replaced by the source piece the attention points
// at.
//
// Per sentence the result holds the output pieces (without "</s>") and one
// alignment row per source piece in input order plus a last row for "</s>",
// each with one attention probability per output piece.
//
// The length limit: the longest prepared source length times
// max_length_factor, computed in float, truncated, at least 10 and at most
// kMaxDecodeSteps; at most limit - 1 pieces come out.
//
// Construction treats bad data as a broken invariant (fatal): data from a
// dictionary goes through ValidateNmtModel first. The decoder is immutable
// afterwards; several threads may decode at once, each with its own output.
#ifndef NLP_LEXMORA_VESK_NMT_DECODER_OFFLINE_GREEDY_DECODER_EIGEN_H_
#define NLP_LEXMORA_VESK_NMT_DECODER_OFFLINE_GREEDY_DECODER_EIGEN_H_

#include <memory>
#include <string>
#include <vector>

#include "nlp/lexmora/vesk/nmt_decoder/decoder_spec.h"
#include "nlp/lexmora/vesk/nmt_decoder/offline_graph_decoder_eigen.h"
#include "nlp/lexmora/vesk/nmt_decoder/source_pieces.h"
#include "nlp/lexmora/vesk/nmt_decoder/vocab.h"
#include "translating/offline/rapid_response/decode_out.h"

namespace morva_nmt {

using DecodeOuts = std::vector<std::unique_ptr<translating::offline::DecodeOut>>;

// Upper bound of the length limit, whatever the factor and the input.
constexpr int kMaxDecodeSteps = 1024;

// The length limit for a longest prepared source of src_len entries.
int MaxDecodeSteps(int src_len, float max_length_factor);

class OfflineGreedyDecoderEigen {
 public:
  // The model block and vocabulary texts must outlive the decoder.
  explicit OfflineGreedyDecoderEigen(const GreedyDecoderSpec& spec);
  ~OfflineGreedyDecoderEigen();

  OfflineGreedyDecoderEigen(const OfflineGreedyDecoderEigen&) = delete;
  OfflineGreedyDecoderEigen& operator=(const OfflineGreedyDecoderEigen&) = delete;

  // One line of blank-separated pieces per sentence; replaces *decode_outs
  // with one result per sentence, in order.
  void Decode(const std::vector<std::string>& sentences, DecodeOuts* decode_outs) const;

  // The same on words already prepared by PrepareSourceWords.
  void DecodeWordLists(const std::vector<std::vector<std::string>>& word_lists,
                       DecodeOuts* decode_outs) const;

  const Vocab& src_vocab() const { return *src_vocab_; }
  const Vocab& trg_vocab() const { return *trg_vocab_; }

 private:
  struct GreedySentence;

  void GreedySearch(std::vector<GreedySentence>* sentences, DecodeOuts* decode_outs) const;

  std::shared_ptr<const Vocab> src_vocab_;
  std::shared_ptr<const Vocab> trg_vocab_;
  std::unique_ptr<OfflineGraphDecoderEigen> decoder_;
  float max_length_factor_;
};

}  // namespace morva_nmt

#endif  // NLP_LEXMORA_VESK_NMT_DECODER_OFFLINE_GREEDY_DECODER_EIGEN_H_
