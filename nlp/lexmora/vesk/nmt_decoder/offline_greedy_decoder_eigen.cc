/*
 * Runs greedy translation over batches of source lines. Decode splits each line into prepared
 * source words. DecodeWordLists maps those words to source ids. GreedySearch encodes the whole
 * batch once, then steps the graph decoder repeatedly, feeding back each sentence's last target
 * id. At each step it reads one predicted id and one attended source position per sentence: the
 * end id finishes the sentence, a copy id emits the attended source word, and any other id emits
 * its target word. The decoder and vocabularies are set in the constructor and only read by the
 * decoding methods.
 */
#include "nlp/lexmora/vesk/nmt_decoder/offline_greedy_decoder_eigen.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "base/logging.h"

namespace morva_nmt {

// Search state for one sentence. trg_ids starts with the begin id and gains one id per step until
// finished is set; after that the sentence's later predictions are ignored.
struct OfflineGreedyDecoderEigen::GreedySentence {
  std::vector<std::string> src_words;
  std::vector<int> src_ids;
  std::vector<int> trg_ids;
  bool finished = false;
};

int MaxDecodeSteps(int src_len, float max_length_factor) {
  // The product is taken in float (a double product can fall just below a
  // whole number that the float product rounds up to) and capped before the
  // conversion, so no factor from a file can overflow the count or make the
  // reservations below unbounded.
  const float steps = static_cast<float>(src_len) * max_length_factor;
  if (!(steps < kMaxDecodeSteps)) return kMaxDecodeSteps;  // also NaN
  const int truncated = static_cast<int>(steps);
  // Example: 3 source ids at factor 2.0 give 6, which is raised to 10; 20 ids at 1.5 give 30.
  return truncated <= 9 ? 10 : truncated;
}

OfflineGreedyDecoderEigen::OfflineGreedyDecoderEigen(const GreedyDecoderSpec& spec) {
  decoder_ = std::make_unique<OfflineGraphDecoderEigen>(spec);
  CHECK(decoder_ != nullptr);
  CHECK(spec.src_vocab_data != nullptr);
  CHECK_GT(spec.src_vocab_bytes(), 0u);
  // The vocabulary is shared so that, without a separate target text, the same object can serve as
  // the target vocabulary.
  src_vocab_ = std::make_shared<const Vocab>(spec.src_vocab_data, spec.src_vocab_bytes());
  if (spec.trg_vocab_data != nullptr) {
    trg_vocab_ = std::make_shared<const Vocab>(spec.trg_vocab_data, spec.trg_vocab_bytes());
  } else {
    // Target bytes given without target data is fatal.
    CHECK_EQ(spec.trg_vocab_bytes(), 0u);
    trg_vocab_ = src_vocab_;
  }
  max_length_factor_ = spec.max_length_factor;
  // A factor of zero or below is fatal, and so is NaN, since the comparison is false.
  CHECK_LT(0.0, max_length_factor_);
}

OfflineGreedyDecoderEigen::~OfflineGreedyDecoderEigen() = default;

void OfflineGreedyDecoderEigen::Decode(const std::vector<std::string>& sentences,
                                       DecodeOuts* decode_outs) const {
  std::vector<std::vector<std::string>> word_lists;
  word_lists.reserve(sentences.size());
  for (const std::string& sentence : sentences) word_lists.push_back(PrepareSourceWords(sentence));
  DecodeWordLists(word_lists, decode_outs);
}

void OfflineGreedyDecoderEigen::DecodeWordLists(
    const std::vector<std::vector<std::string>>& word_lists, DecodeOuts* decode_outs) const {
  CHECK_NOTNULL(decode_outs);
  // Old results are dropped before the empty check, so an empty batch leaves an empty output.
  decode_outs->clear();
  if (word_lists.empty()) return;
  std::vector<GreedySentence> sentences(word_lists.size());
  for (size_t i = 0; i < word_lists.size(); ++i) {
    // The words themselves are kept beside their ids so that a copy id can emit the original
    // string.
    sentences[i].src_words = word_lists[i];
    sentences[i].src_ids = src_vocab_->WordsToIds(sentences[i].src_words);
  }
  GreedySearch(&sentences, decode_outs);
}

void OfflineGreedyDecoderEigen::GreedySearch(std::vector<GreedySentence>* sentences,
                                             DecodeOuts* decode_outs) const {
  const int num_sentences = static_cast<int>(sentences->size());
  int max_src_len = 0;
  for (const GreedySentence& s : *sentences) {
    max_src_len = std::max(max_src_len, static_cast<int>(s.src_ids.size()));
  }
  decode_outs->resize(num_sentences);
  // The longest sentence sets the step limit for the whole batch.
  const int max_steps = MaxDecodeSteps(max_src_len, max_length_factor_);

  std::vector<std::vector<int>> batch;
  batch.reserve(num_sentences);
  for (int i = 0; i < num_sentences; ++i) {
    GreedySentence& s = (*sentences)[i];
    // Steps start at 1 and the begin id fills the first slot, so trg_ids never exceeds max_steps
    // entries, and tokens and each row take at most max_steps - 1.
    s.trg_ids.reserve(max_steps);
    s.trg_ids.push_back(trg_vocab_->bos_id());
    s.finished = false;
    auto out = std::make_unique<translating::offline::DecodeOut>();
    out->tokens.reserve(max_steps);
    // One row per prepared word, including its trailing end marker.
    out->align_prob.resize(s.src_words.size());
    for (auto& row : out->align_prob) row.reserve(max_steps);
    (*decode_outs)[i] = std::move(out);
    batch.push_back(s.src_ids);
  }

  const int64_t n = decoder_->num_nodes();
  const int64_t v = decoder_->trg_vocab_size();
  const int64_t b = num_sentences;
  const int64_t t = max_src_len;
  // Example with n=4, v=8, b=1, t=3: the three sizes are 16, max(16,8)=16 and max(32, 4*6=24,
  // 8)=32.
  GraphDecoderState state(max_src_len, num_sentences, decoder_->num_nodes(),
                          decoder_->num_lstms(), 4 * n * b, std::max(4 * n, v) * b,
                          std::max({8 * n, (t + 1) * (n + 2), v}) * b);
  decoder_->Encode(batch, &state);

  int unfinished = num_sentences;
  std::vector<int> last(num_sentences);
  for (int step = 1; step < max_steps; ++step) {
    VLOG(1) << "Steps = " << step;
    // Finished sentences still feed their last id, because the decoder steps the whole batch at
    // once.
    for (int i = 0; i < num_sentences; ++i) last[i] = (*sentences)[i].trg_ids.back();
    decoder_->DecodeStep(last, &state);
    CHECK_EQ(state.atten_prob_argmax.size(), static_cast<size_t>(num_sentences));
    CHECK_EQ(state.predict_prob_argmax.size(), static_cast<size_t>(num_sentences));
    for (int i = 0; i < num_sentences; ++i) {
      GreedySentence& s = (*sentences)[i];
      if (s.finished) continue;
      const int id = state.predict_prob_argmax[i];
      // The end id gets neither a token nor an alignment column, so every row stays as long as
      // tokens.
      if (id == trg_vocab_->eos_id()) {
        s.finished = true;
        --unfinished;
        continue;
      }
      s.trg_ids.push_back(id);
      translating::offline::DecodeOut* out = (*decode_outs)[i].get();
      if (trg_vocab_->IsCopyId(id)) {
        // The attention index addresses src_words directly, because src_ids were built from
        // src_words in the same order.
        const size_t src_pos = static_cast<size_t>(state.atten_prob_argmax[i]);
        CHECK_LT(src_pos, s.src_words.size());
        out->tokens.push_back(s.src_words[src_pos]);
      } else {
        out->tokens.push_back(trg_vocab_->Word(id));
      }
      // Encoder order is the input reversed with "</s>" last: put the rows
      // back into input order.
      const int rows = static_cast<int>(out->align_prob.size());
      // Example: input "b c" is prepared as c, b, </s>, giving 3 rows. Row 0 (input b) reads
      // column 1, row 1 (input c) reads column 0, and row 2 (</s>) reads column 2.
      for (int r = 0; r < rows - 1; ++r) {
        out->align_prob[r].push_back(state.atten_prob(i, rows - 2 - r));
      }
      out->align_prob[rows - 1].push_back(state.atten_prob(i, rows - 1));
    }
    // Without this exit the loop runs to the limit even after every sentence has ended.
    if (unfinished == 0) break;
  }
}

}  // namespace morva_nmt
