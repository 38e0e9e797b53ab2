/*
 * Runs the quantised translation network. The constructor reads the model image once and
 * multiplies each embedding table by its layer-0 input weights into integer gate tables. It also
 * builds the LSTM cells, the float attention and the packed output weights, and turns the output
 * bias into integer units. Encode fills a GraphDecoderState with attention keys, values, paddings
 * and a first context. Each DecodeStep reads the source length, keys, values, context and previous
 * decoder LSTM state that the state holds, writes new ones, and leaves integer logits and
 * arg-maxes there. Both are const members and keep all per-batch data in the state passed in.
 */
#include "nlp/lexmora/vesk/nmt_decoder/offline_graph_decoder_eigen.h"

#include <algorithm>
#include <string>

#include "base/logging.h"
#include "nlp/lexmora/vesk/nmt_decoder/model_image.h"
#include "nlp/lexmora/vesk/nmt_decoder/quantization.h"
#include "public/gemmlowp.h"

namespace morva_nmt {

using nlp::nmt::ComputeQuantParams;
using nlp::nmt::Dequantize;
using nlp::nmt::QuantizedLstmCell;

namespace {

// The index of the first of the largest values, -1 when count is 0: the
// largest value in one pass the compiler vectorises, then its first place.
int FirstIndexOfMax(const int32_t* values, int count) {
  if (count <= 0) return -1;
  int32_t largest = values[0];
  for (int i = 1; i < count; ++i) largest = std::max(largest, values[i]);
  // std::find returns the first element equal to the maximum, so ties go to the lowest index; for
  // {3, 9, 9} the result is 1.
  return static_cast<int>(std::find(values, values + count, largest) - values);
}

}  // namespace

void PrecomputeEmbeddingGates(const uint8_t* emb, int emb_rows, int emb_cols,
                              uint8_t emb_zero_point, const uint8_t* w_trans, int w_trans_rows,
                              int w_trans_cols, uint8_t w_zero_point, RowMatrixXi* out) {
  CHECK_EQ(emb_cols, w_trans_cols);
  out->resize(emb_rows, w_trans_rows);
  gemmlowp::GemmContext context;
  // The weights are the left operand and the embedding the right, over emb_cols inner values. Each
  // offset is the negated zero point, so every byte is taken relative to its zero point before
  // multiplying. No bias is added, and the restricted-range flag matches weights that never hold
  // byte 0.
  nlp::nmt::QuantizedMatMul(w_trans_rows, emb_rows, emb_cols, w_trans,
                            -static_cast<int>(w_zero_point), emb,
                            -static_cast<int>(emb_zero_point), nullptr,
                            /*lhs_restricted_range=*/true, &context, out->data());
}

// Every matrix starts at zero and every arg-max at 0. Keys are stored position-major and values
// sentence-major: with B = 2 and T = 5, sentence 1 position 3 is key row 3*2 + 1 = 7 and value row
// 1*5 + 3 = 8. A buffer size of zero or below gives an empty buffer rather than failing.
GraphDecoderState::GraphDecoderState(int max_src_len, int batch_size, int num_nodes,
                                     int num_lstms, int64_t quant_size, int64_t int_size,
                                     int64_t float_size)
    : src_paddings(RowMatrixXf::Zero(max_src_len, batch_size)),
      atten_keys(RowMatrixXf::Zero(static_cast<int64_t>(max_src_len) * batch_size, num_nodes)),
      atten_values(RowMatrixXf::Zero(static_cast<int64_t>(batch_size) * max_src_len, num_nodes)),
      lstm_m(num_lstms, RowMatrixXf::Zero(batch_size, num_nodes)),
      lstm_c(num_lstms, RowMatrixXf::Zero(batch_size, num_nodes)),
      step_m(RowMatrixXf::Zero(batch_size, num_nodes)),
      step_c(RowMatrixXf::Zero(batch_size, num_nodes)),
      atten_context(RowMatrixXf::Zero(batch_size, num_nodes)),
      predict_prob_argmax(batch_size, 0),
      atten_prob(RowMatrixXf::Zero(batch_size, max_src_len)),
      atten_prob_argmax(batch_size, 0),
      gemm_context(std::make_unique<gemmlowp::GemmContext>()),
      quant_buffer(std::max<int64_t>(quant_size, 0), 0),
      int_buffer(std::max<int64_t>(int_size, 0), 0),
      float_buffer(std::max<int64_t>(float_size, 0), 0.0f) {}

GraphDecoderState::~GraphDecoderState() = default;

// Only the four sizes are copied into spec_; softmax_w_trans_ later keeps a pointer into
// spec.model_data.
OfflineGraphDecoderEigen::OfflineGraphDecoderEigen(const GraphDecoderSpec& spec) {
  spec_.num_lstms = spec.num_lstms;
  spec_.num_nodes = spec.num_nodes;
  spec_.src_vocab_size = spec.src_vocab_size;
  spec_.trg_vocab_size = spec.trg_vocab_size;
  // The encoder and decoder built below each have exactly two LSTM layers, so any other count is
  // fatal.
  CHECK_EQ(spec_.num_lstms, 2);
  CHECK_GT(spec_.num_nodes, 0);
  CHECK_GT(spec_.src_vocab_size, 0);
  CHECK_GT(spec_.trg_vocab_size, 0);

  ModelImage image;
  std::string error;
  // The image is read against the sizes just checked; any read error ends the process with the
  // reader's message.
  if (!ReadModelImage(spec.model_data, spec.model_size, spec_.num_nodes, spec_.src_vocab_size,
                      spec_.trg_vocab_size, &image, &error)) {
    LOG(FATAL) << "Check failed: " << error << " ";
  }
  const GraphDataBlock* blocks = image.blocks;
  const int n = spec_.num_nodes;
  // The encoder embedding block's range doubles as the clip range passed to every cell and,
  // further down, as the activation quantisation range, so the embedding scale and the activation
  // scale come from one range.
  clamp_min_ = blocks[kEncEmb].min;
  clamp_max_ = blocks[kEncEmb].max;

  uint8_t emb_zero_point, lstm_zero_point;
  float emb_scale, lstm_scale;
  // Embeddings use the full byte range and LSTM weights the restricted one. The backward layer-0
  // input weights' zero point and scale are applied to every LSTM weight block below, the
  // decoder's included. The encoder embedding's range is applied to the decoder embedding too.
  ComputeQuantParams(blocks[kEncEmb].min, blocks[kEncEmb].max, false, &emb_zero_point,
                     &emb_scale);
  ComputeQuantParams(blocks[kEncLstm0BUpperTrans].min, blocks[kEncLstm0BUpperTrans].max, true,
                     &lstm_zero_point, &lstm_scale);

  // Each table has a row per vocabulary id and 4n gate columns, so a step only gathers rows by id
  // instead of multiplying the embedding; with n = 4 and 11 source ids, both encoder tables are 11
  // x 16.
  PrecomputeEmbeddingGates(blocks[kEncEmb].data, spec_.src_vocab_size, n, emb_zero_point,
                           blocks[kEncLstm0BUpperTrans].data, 4 * n, n, lstm_zero_point,
                           &enc_lstm_0_b_emb_feat_quant_);
  PrecomputeEmbeddingGates(blocks[kEncEmb].data, spec_.src_vocab_size, n, emb_zero_point,
                           blocks[kEncLstm0FUpperTrans].data, 4 * n, n, lstm_zero_point,
                           &enc_lstm_0_f_emb_feat_quant_);
  PrecomputeEmbeddingGates(blocks[kDecEmb].data, spec_.trg_vocab_size, n, emb_zero_point,
                           blocks[kDecLstm0UpperTrans].data, 4 * n, n, lstm_zero_point,
                           &dec_lstm_0_emb_feat_quant_);

  // k is the width of the cell's quantised input besides the table gates: n for encoder layer 0
  // (previous m), 3n for encoder layer 1 (forward m, backward m, previous m). Decoder layer 0
  // takes 2n (context, previous m) and decoder layer 1 takes 3n (layer-0 m, context, previous m).
  const auto make_cell = [&](int block, int k) {
    return std::make_unique<QuantizedLstmCell>(blocks[block].data, k, 4 * n, lstm_zero_point,
                                               lstm_scale, /*restricted_range=*/true);
  };
  enc_lstm_0_b_cell_ = make_cell(kEncLstm0BLowerTrans, n);
  enc_lstm_0_f_cell_ = make_cell(kEncLstm0FLowerTrans, n);
  enc_lstm_1_cell_ = make_cell(kEncLstm1Trans, 3 * n);
  dec_lstm_0_cell_ = make_cell(kDecLstm0LowerTrans, 2 * n);
  dec_lstm_1_cell_ = make_cell(kDecLstm1Trans, 3 * n);

  uint8_t att_zero_point;
  float att_scale;
  // U, W and v are all dequantised with the U block's range, so their bytes must have been written
  // with that one range.
  ComputeQuantParams(blocks[kAttenU].min, blocks[kAttenU].max, false, &att_zero_point,
                     &att_scale);
  RowMatrixXf u(n, n), w(n, n);
  nlp::nmt::VectorXf v(n);
  // u and w are n x n row-major, so their n*n bytes map in order onto the data arrays.
  for (int i = 0; i < n * n; ++i) {
    u.data()[i] = Dequantize(blocks[kAttenU].data[i], att_zero_point, att_scale);
    w.data()[i] = Dequantize(blocks[kAttenW].data[i], att_zero_point, att_scale);
  }
  for (int i = 0; i < n; ++i) v(i) = Dequantize(blocks[kAttenV].data[i], att_zero_point, att_scale);
  attention_ = std::make_unique<nlp::nmt::AdditiveAttention>(u, w, v);

  softmax_w_trans_ = blocks[kSoftmaxWTrans].data;
  // The raw pointer serves the accessor and the packed matrix serves the output product in
  // DecodeStep.
  softmax_w_packed_ = std::make_unique<const nlp::nmt::PackedQuantizedMatrix>(
      softmax_w_trans_, spec_.trg_vocab_size, n);
  ComputeQuantParams(blocks[kSoftmaxWTrans].min, blocks[kSoftmaxWTrans].max, true,
                     &softmax_w_zero_point_, &softmax_w_scale_);
  // Activations fed to the output product are quantised over the clamp range with the full byte
  // range.
  ComputeQuantParams(clamp_min_, clamp_max_, false, &act_zero_point_, &act_scale_);

  uint8_t bias_zero_point;
  float bias_scale;
  ComputeQuantParams(blocks[kSoftmaxB].min, blocks[kSoftmaxB].max, false, &bias_zero_point,
                     &bias_scale);
  // The integer logits count units of weight scale times activation scale, so the float bias is
  // divided by that unit and rounded into the same units; with a unit of 0.002, a bias of 0.5
  // becomes 250.
  const float unit = softmax_w_scale_ * act_scale_;
  softmax_b_quant_.assign(spec_.trg_vocab_size, 0);
  for (int i = 0; i < spec_.trg_vocab_size; ++i) {
    softmax_b_quant_[i] = nlp::nmt::SaturatingRoundToInt32(
        Dequantize(blocks[kSoftmaxB].data[i], bias_zero_point, bias_scale) / unit);
  }
}

OfflineGraphDecoderEigen::~OfflineGraphDecoderEigen() = default;

void OfflineGraphDecoderEigen::Encode(const std::vector<std::vector<int>>& srcs,
                                      GraphDecoderState* state) const {
  CHECK(!srcs.empty());
  const int n = spec_.num_nodes;
  // The batch runs to its longest sentence, T; shorter ones are padded at their end.
  const int batch_size = static_cast<int>(srcs.size());
  int src_len = 0;
  for (const auto& src : srcs) src_len = std::max(src_len, static_cast<int>(src.size()));
  // The scratch must fit this batch (sized by the caller from the same sentences).
  CHECK_GE(static_cast<int64_t>(state->quant_buffer.size()), int64_t{3} * n * batch_size);
  CHECK_GE(static_cast<int64_t>(state->int_buffer.size()), int64_t{4} * n * batch_size);
  CHECK_GE(static_cast<int64_t>(state->float_buffer.size()),
           std::max<int64_t>(int64_t{4} * n * batch_size,
                             int64_t{batch_size} * (int64_t{n} * (src_len + 1) + 2 * src_len)));

  std::vector<RowMatrixXi> src_emb_b_feat_quant(src_len);
  std::vector<RowMatrixXi> src_emb_f_feat_quant(src_len);
  std::vector<nlp::nmt::VectorXf> pads(src_len);
  // Position i gathers each sentence's table row; beyond a sentence's end the id is 0 and the pad
  // flag 1.0, so lengths {2, 5, 1} give pads {1, 0, 1} at position 2. An id outside the table
  // fails the gather, which is fatal.
  for (int i = 0; i < src_len; ++i) {
    std::vector<int> id(batch_size, 0);
    pads[i] = nlp::nmt::VectorXf::Zero(batch_size);
    for (int b = 0; b < batch_size; ++b) {
      if (i < static_cast<int>(srcs[b].size())) {
        id[b] = srcs[b][i];
      } else {
        pads[i](b) = 1.0f;
      }
    }
    CHECK(nlp::nmt::Gather(enc_lstm_0_b_emb_feat_quant_, id, &src_emb_b_feat_quant[i]));
    CHECK(nlp::nmt::Gather(enc_lstm_0_f_emb_feat_quant_, id, &src_emb_f_feat_quant[i]));
  }

  // Every cell step and the attention below share these scratch buffers, so they must run one
  // after another.
  uint8_t* quant = state->quant_buffer.data();
  int32_t* ints = state->int_buffer.data();
  float* floats = state->float_buffer.data();
  gemmlowp::GemmContext* context = state->gemm_context.get();

  // Backward layer 0: a short sentence is padded at its end, so its pass
  // starts from zero state at its own last position.
  std::vector<RowMatrixXf> backward(src_len);
  RowMatrixXf m = RowMatrixXf::Zero(batch_size, n), c = RowMatrixXf::Zero(batch_size, n);
  RowMatrixXf m_next, c_next;
  for (int t = src_len - 1; t >= 0; --t) {
    enc_lstm_0_b_cell_->Step(nullptr, nullptr, m, c, &src_emb_b_feat_quant[t], &pads[t],
                             clamp_min_, clamp_max_, &m_next, &c_next, quant, ints, floats,
                             context);
    // m and c are swapped with the step outputs rather than copied; backward[t] takes its own copy
    // because the next swap reuses this storage.
    m.swap(m_next);
    c.swap(c_next);
    backward[t] = m;
  }

  // Forward layer 0 and layer 1, position by position.
  RowMatrixXf m0 = RowMatrixXf::Zero(batch_size, n), c0 = RowMatrixXf::Zero(batch_size, n);
  RowMatrixXf m1 = RowMatrixXf::Zero(batch_size, n), c1 = RowMatrixXf::Zero(batch_size, n);
  state->atten_values.resize(static_cast<int64_t>(batch_size) * src_len, n);
  RowMatrixXf memory(static_cast<int64_t>(src_len) * batch_size, n);
  // Layer 1 at position t reads the new forward m0 and backward[t], so the backward pass has to be
  // complete before this loop.
  for (int t = 0; t < src_len; ++t) {
    enc_lstm_0_f_cell_->Step(nullptr, nullptr, m0, c0, &src_emb_f_feat_quant[t], &pads[t],
                             clamp_min_, clamp_max_, &m_next, &c_next, quant, ints, floats,
                             context);
    m0.swap(m_next);
    c0.swap(c_next);
    enc_lstm_1_cell_->Step(&m0, &backward[t], m1, c1, nullptr, &pads[t], clamp_min_, clamp_max_,
                           &m_next, &c_next, quant, ints, floats, context);
    m1.swap(m_next);
    c1.swap(c_next);
    // Each output goes into two layouts: values sentence-major for the context, memory
    // position-major for the keys. With T = 5 and B = 3, sentence 0 at position 2 is value row 2
    // and memory row 6.
    for (int b = 0; b < batch_size; ++b) {
      state->atten_values.row(static_cast<int64_t>(b) * src_len + t) = m1.row(b);
      memory.row(static_cast<int64_t>(t) * batch_size + b) = m1.row(b);
    }
  }
  // Keys are computed once here from the position-major memory and reused by every later Attend on
  // this state.
  attention_->ComputeKeys(memory, &state->atten_keys);

  // Stored T x B, so its row count is the source length that DecodeStep reads back.
  state->src_paddings.resize(src_len, batch_size);
  for (int t = 0; t < src_len; ++t) state->src_paddings.row(t) = pads[t].transpose();

  // A zero query gives the context that decoder layer 0 consumes on the first DecodeStep; padded
  // positions get probability 0, so a one-position sentence puts all its attention on that
  // position.
  const RowMatrixXf zero_query = RowMatrixXf::Zero(batch_size, n);
  attention_->Attend(state->atten_keys, state->atten_values, zero_query, state->src_paddings,
                     &state->atten_context, &state->atten_prob, floats);
}

void OfflineGraphDecoderEigen::DecodeStep(const std::vector<int>& last,
                                          GraphDecoderState* state) const {
  const int n = spec_.num_nodes;
  const int v = spec_.trg_vocab_size;
  const int batch_size = static_cast<int>(last.size());
  // T and the batch come from what Encode left in the state, so last must hold one id per encoded
  // sentence, in the encoded order.
  const int src_len = static_cast<int>(state->src_paddings.rows());
  CHECK_EQ(batch_size, state->atten_context.rows());
  CHECK_GE(static_cast<int64_t>(state->quant_buffer.size()), int64_t{3} * n * batch_size);
  // Besides the gates, the integer buffer must hold V logits per sentence after the output
  // product.
  CHECK_GE(static_cast<int64_t>(state->int_buffer.size()),
           int64_t{std::max(4 * n, v)} * batch_size);
  CHECK_GE(static_cast<int64_t>(state->float_buffer.size()),
           std::max<int64_t>(int64_t{4} * n * batch_size,
                             int64_t{batch_size} * (int64_t{n} * (src_len + 1) + 2 * src_len)));

  RowMatrixXi trg_emb_feat_quant;
  // An id at or above V fails the gather, which is fatal.
  CHECK(nlp::nmt::Gather(dec_lstm_0_emb_feat_quant_, last, &trg_emb_feat_quant));

  uint8_t* quant = state->quant_buffer.data();
  int32_t* ints = state->int_buffer.data();
  float* floats = state->float_buffer.data();
  gemmlowp::GemmContext* context = state->gemm_context.get();

  // Layer 0 takes the previous context, its previous m and c, and the gathered embedding gates.
  // Its outputs are copied back because step_m and step_c are reused by layer 1.
  dec_lstm_0_cell_->Step(&state->atten_context, nullptr, state->lstm_m[0], state->lstm_c[0],
                         &trg_emb_feat_quant, nullptr, clamp_min_, clamp_max_, &state->step_m,
                         &state->step_c, quant, ints, floats, context);
  state->lstm_m[0] = state->step_m;
  state->lstm_c[0] = state->step_c;
  // Layer 1 reads the new layer-0 m but still the previous context: Attend runs only after both
  // layers, and moving it earlier would feed layer 1 the new context.
  dec_lstm_1_cell_->Step(&state->lstm_m[0], &state->atten_context, state->lstm_m[1],
                         state->lstm_c[1], nullptr, nullptr, clamp_min_, clamp_max_,
                         &state->step_m, &state->step_c, quant, ints, floats, context);
  state->lstm_m[1] = state->step_m;
  state->lstm_c[1] = state->step_c;

  // The query is the new layer-0 output, not layer 1's; the resulting context is what the next
  // step's layers read.
  attention_->Attend(state->atten_keys, state->atten_values, state->lstm_m[0],
                     state->src_paddings, &state->atten_context, &state->atten_prob, floats);
  state->atten_prob_argmax.resize(state->atten_prob.rows());
  // Strict comparison keeps the first of equal probabilities, so uniform attention picks position
  // 0; padded positions have probability 0 and never win over a real one.
  for (int r = 0; r < state->atten_prob.rows(); ++r) {
    int best = -1;
    for (int t = 0; t < state->atten_prob.cols(); ++t) {
      if (best < 0 || state->atten_prob(r, t) > state->atten_prob(r, best)) best = t;
    }
    state->atten_prob_argmax[r] = best;
  }

  // Only B*n bytes of the quant buffer are used here, quantised over the clamp range like the
  // other activations.
  nlp::nmt::QuantizeValues(state->lstm_m[1].data(), batch_size * n, act_zero_point_, act_scale_,
                           0, quant);
  // The packed weights and quantised activations, each with its zero point removed, are multiplied
  // and the bias, already in the same units, is added. Row b of ints then holds sentence b's V
  // integer logits.
  nlp::nmt::QuantizedMatMul(*softmax_w_packed_, batch_size,
                            -static_cast<int>(softmax_w_zero_point_), quant,
                            -static_cast<int>(act_zero_point_), softmax_b_quant_.data(),
                            /*lhs_restricted_range=*/true, context, ints);
  state->predict_prob_argmax.resize(batch_size);
  // The integer arg-max decides the id with no softmax taken; ties go to the lowest id.
  for (int b = 0; b < batch_size; ++b) {
    state->predict_prob_argmax[b] = FirstIndexOfMax(ints + static_cast<int64_t>(b) * v, v);
  }
}

}  // namespace morva_nmt
