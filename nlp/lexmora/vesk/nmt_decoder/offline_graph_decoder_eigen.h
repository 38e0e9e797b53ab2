// The neural translation network: a quantised LSTM encoder (a backward and a
// forward layer 0, a forward layer 1 over both) and a two-layer decoder with
// additive attention, built from a model memory image (model_image.h).
//
// The decoder is immutable after construction and may serve several batches
// at once; each batch owns a GraphDecoderState with its matrices, scratch
// buffers and product context. Per batch: construct the state, Encode once,
// then DecodeStep once per output position with the last target id of every
// sentence; after each step the state holds the chosen target ids (integer
// arg-max of the output logits, the lowest id on ties), the most attended
// source positions and the attention probabilities.
//
// Construction treats a bad image as a broken invariant (fatal): images from
// a dictionary go through ValidateNmtModel (model_validator.h) first.
#ifndef NLP_LEXMORA_VESK_NMT_DECODER_OFFLINE_GRAPH_DECODER_EIGEN_H_
#define NLP_LEXMORA_VESK_NMT_DECODER_OFFLINE_GRAPH_DECODER_EIGEN_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "nlp/lexmora/vesk/nmt_decoder/decoder_spec.h"
#include "nlp/lexmora/vesk/nmt_decoder/offline_inference_util.h"

namespace morva_nmt {

using nlp::nmt::RowMatrixXf;
using nlp::nmt::RowMatrixXi;

// out (emb_rows x w_trans_rows): row v, column j = sum_l (w_trans[j*k + l] -
// w_zero_point) * (emb[v*k + l] - emb_zero_point) with k = emb_cols, the
// embedding's gate contribution in units of weight scale * embedding scale.
// w_trans is restricted-range (no byte 0). Fatal unless emb_cols == w_trans_cols.
void PrecomputeEmbeddingGates(const uint8_t* emb, int emb_rows, int emb_cols,
                              uint8_t emb_zero_point, const uint8_t* w_trans, int w_trans_rows,
                              int w_trans_cols, uint8_t w_zero_point, RowMatrixXi* out);

// Per-batch state. T = max_src_len, B = batch_size, N = num_nodes.
struct GraphDecoderState {
  // Buffers of size <= 0 stay empty. They must hold at least 3N*B bytes,
  // max(4N, V)*B integers and max(4N*B, B*(N*(T + 1) + 2*T)) floats.
  GraphDecoderState(int max_src_len, int batch_size, int num_nodes, int num_lstms,
                    int64_t quant_size, int64_t int_size, int64_t float_size);
  ~GraphDecoderState();

  RowMatrixXf src_paddings;        // T x B, 1.0 beyond a sentence's end
  RowMatrixXf atten_keys;          // (T*B) x N, row t*B + b
  RowMatrixXf atten_values;        // (B*T) x N, row b*T + t
  std::vector<RowMatrixXf> lstm_m;  // decoder layers, B x N each
  std::vector<RowMatrixXf> lstm_c;
  RowMatrixXf step_m;
  RowMatrixXf step_c;
  RowMatrixXf atten_context;  // B x N
  std::vector<int> predict_prob_argmax;
  RowMatrixXf atten_prob;  // B x T
  std::vector<int> atten_prob_argmax;
  std::unique_ptr<gemmlowp::GemmContext> gemm_context;
  std::vector<uint8_t> quant_buffer;
  std::vector<int32_t> int_buffer;  // after a step, row b (V values): sentence b's logits
  std::vector<float> float_buffer;
};

class OfflineGraphDecoderEigen {
 public:
  // Reads the image at spec.model_data (which must outlive the decoder).
  explicit OfflineGraphDecoderEigen(const GraphDecoderSpec& spec);
  ~OfflineGraphDecoderEigen();

  OfflineGraphDecoderEigen(const OfflineGraphDecoderEigen&) = delete;
  OfflineGraphDecoderEigen& operator=(const OfflineGraphDecoderEigen&) = delete;

  // One id sequence per sentence, in the order the forward pass reads them;
  // every id below S (fatal otherwise).
  void Encode(const std::vector<std::vector<int>>& srcs, GraphDecoderState* state) const;

  // One target id per sentence, each below V (fatal otherwise).
  void DecodeStep(const std::vector<int>& last, GraphDecoderState* state) const;

  int num_lstms() const { return spec_.num_lstms; }
  int num_nodes() const { return spec_.num_nodes; }
  int src_vocab_size() const { return spec_.src_vocab_size; }
  int trg_vocab_size() const { return spec_.trg_vocab_size; }

  // Read by tests and the benchmark.
  float clamp_min() const { return clamp_min_; }
  float clamp_max() const { return clamp_max_; }
  const RowMatrixXi& dec_lstm_0_emb_feat_quant() const { return dec_lstm_0_emb_feat_quant_; }
  const nlp::nmt::QuantizedLstmCell& dec_lstm_0_cell() const { return *dec_lstm_0_cell_; }
  const nlp::nmt::QuantizedLstmCell& dec_lstm_1_cell() const { return *dec_lstm_1_cell_; }
  const nlp::nmt::AdditiveAttention& attention() const { return *attention_; }
  const uint8_t* softmax_w_trans() const { return softmax_w_trans_; }
  uint8_t softmax_w_zero_point() const { return softmax_w_zero_point_; }
  const std::vector<int32_t>& softmax_b_quant() const { return softmax_b_quant_; }
  uint8_t act_zero_point() const { return act_zero_point_; }
  float act_scale() const { return act_scale_; }

 private:
  struct Spec {
    int32_t num_lstms;
    int32_t num_nodes;
    int32_t src_vocab_size;
    int32_t trg_vocab_size;
  };

  Spec spec_;
  float clamp_min_;
  float clamp_max_;
  RowMatrixXi enc_lstm_0_b_emb_feat_quant_;
  RowMatrixXi enc_lstm_0_f_emb_feat_quant_;
  RowMatrixXi dec_lstm_0_emb_feat_quant_;
  std::unique_ptr<nlp::nmt::QuantizedLstmCell> enc_lstm_0_b_cell_;
  std::unique_ptr<nlp::nmt::QuantizedLstmCell> enc_lstm_0_f_cell_;
  std::unique_ptr<nlp::nmt::QuantizedLstmCell> enc_lstm_1_cell_;
  std::unique_ptr<nlp::nmt::QuantizedLstmCell> dec_lstm_0_cell_;
  std::unique_ptr<nlp::nmt::QuantizedLstmCell> dec_lstm_1_cell_;
  std::unique_ptr<nlp::nmt::AdditiveAttention> attention_;
  const uint8_t* softmax_w_trans_;
  std::unique_ptr<const nlp::nmt::PackedQuantizedMatrix> softmax_w_packed_;
  uint8_t softmax_w_zero_point_;
  float softmax_w_scale_;
  std::vector<int32_t> softmax_b_quant_;
  uint8_t act_zero_point_;
  float act_scale_;
};

}  // namespace morva_nmt

#endif  // NLP_LEXMORA_VESK_NMT_DECODER_OFFLINE_GRAPH_DECODER_EIGEN_H_
