/*
 * Provides numeric building blocks for a quantized LSTM and an additive-attention network in
 * Eigen. QuantizedLstmCell::Step concatenates its float inputs with the previous output state and
 * quantizes them to 8 bits, using a range taken from the clamp bounds. It then multiplies them by
 * packed 8-bit weights into 32-bit accumulators, optionally adds a precomputed integer term, and
 * dequantizes through the gate activations and the cell update. AdditiveAttention::Attend projects
 * the queries, scores every key position through tanh and v, masks padded positions and normalizes
 * the scores with Softmax. Callers pass in every scratch buffer. TanhApprox and LogisticApprox
 * expose the same clamped rational approximations that the row loops inline.
 */
#include "nlp/lexmora/vesk/nmt_decoder/offline_inference_util.h"

#include <algorithm>
#include <cmath>

#include "base/logging.h"
#include "nlp/lexmora/vesk/nmt_decoder/vector_clones.h"

namespace nlp {
namespace nmt {
namespace {

// The gate functions' bodies, inlined into the loops over a row so that the
// compiler can vectorise them (the same operations in the same order, so
// the same results as the calls).
inline float TanhApproxInline(float x) {
  // Clamping bounds the input before the ratio is taken. The numerator is x times a polynomial in
  // x squared and the denominator is a polynomial in x squared, so the result is odd in x.
  x = std::max(-9.0f, std::min(9.0f, x));
  const float x2 = x * x;
  float p = x2 * -2.76076847742355e-16f + 2.00018790482477e-13f;
  p = x2 * p + -8.60467152213735e-11f;
  p = x2 * p + 5.12229709037114e-08f;
  p = x2 * p + 1.48572235717979e-05f;
  p = x2 * p + 6.37261928875436e-04f;
  p = x2 * p + 4.89352455891786e-03f;
  p = x * p;
  float q = x2 * 1.19825839466702e-06f + 1.18534705686654e-04f;
  q = x2 * q + 2.26843463243900e-03f;
  q = x2 * q + 4.89352518554385e-03f;
  return p / q;
}

inline float LogisticApproxInline(float x) {
  // The same odd-ratio form is shifted by 0.5, and the final clip keeps the result within [0, 1].
  x = std::max(-18.0f, std::min(18.0f, x));
  const float x2 = x * x;
  float p = x2 * 4.37031012579801e-11f + 1.15627324459942e-07f;
  p = x2 * p + 6.08574864600143e-05f;
  p = x2 * p + 8.51377133304701e-03f;
  p = x2 * p + 2.48287947061529e-01f;
  p = x * p;
  float q = x2 * 6.10247389755681e-13f + 5.76102136993427e-09f;
  q = x2 * q + 6.29106785017040e-06f;
  q = x2 * q + 1.70198817374094e-03f;
  q = x2 * q + 1.16817656904453e-01f;
  q = x2 * q + 9.93151921023180e-01f;
  return std::max(0.0f, std::min(1.0f, p / q + 0.5f));
}

// gates[b * 4n + j] for rows b < rows: the candidate (j < n) through tanh,
// the three gates through the logistic, of acc * dequant.
LV_VECTOR_CLONES void GateActivations(const int32_t* acc, int rows, int n, float dequant,
                                      float* gates) {
  // Each batch row holds 4n accumulators, with the candidate in the first n. The width is 64-bit,
  // so b * width cannot overflow int.
  const int64_t width = int64_t{4} * n;
  for (int b = 0; b < rows; ++b) {
    const int32_t* in = acc + b * width;
    float* row = gates + b * width;
    for (int j = 0; j < n; ++j) row[j] = TanhApproxInline(static_cast<float>(in[j]) * dequant);
    for (int64_t j = n; j < width; ++j) {
      row[j] = LogisticApproxInline(static_cast<float>(in[j]) * dequant);
    }
  }
}

// The new cell and output state of rows b < rows (n values each) from the
// activated gates and the previous cell state, every sum and product
// clipped to [clamp_min, clamp_max].
LV_VECTOR_CLONES void UpdateCells(const float* gates, const float* prev_c, int rows, int n,
                                  float clamp_min, float clamp_max, float* c_out, float* m_out) {
  const auto clip = [clamp_min, clamp_max](float x) {
    return std::max(clamp_min, std::min(clamp_max, x));
  };
  for (int b = 0; b < rows; ++b) {
    const float* row = gates + int64_t{4} * n * b;
    const float* prev = prev_c + int64_t{n} * b;
    float* c_row = c_out + int64_t{n} * b;
    float* m_row = m_out + int64_t{n} * b;
    for (int j = 0; j < n; ++j) {
      // Gate layout per row: [candidate | gate scaling candidate | gate scaling previous cell |
      // gate scaling new cell]. Example with clamp [-1.5, 1.5], candidate 0.5, gate 0.8, previous
      // cell 4 and gate 0.5: clip(0.4) + clip(2.0) = 1.9, which is clipped to 1.5.
      const float c = clip(clip(row[j] * row[n + j]) + clip(prev[j] * row[2 * n + j]));
      c_row[j] = c;
      m_row[j] = clip(row[3 * n + j] * c);
    }
  }
}

// hidden row t*qb + r = tanh(keys row t*batch + r % batch + projected row r)
// for every position t < src_len and query row r < qb, dim values each.
LV_VECTOR_CLONES void AttentionHidden(const float* keys, const float* projected, int src_len,
                                      int qb, int batch_size, int dim, float* hidden) {
  for (int t = 0; t < src_len; ++t) {
    for (int r = 0; r < qb; ++r) {
      // Query rows are ordered q*batch+b, so r % batch recovers sentence b. Keys are read
      // position-major, at row t*batch+b.
      const float* key = keys + (int64_t{t} * batch_size + r % batch_size) * dim;
      const float* query = projected + int64_t{r} * dim;
      float* out = hidden + (int64_t{t} * qb + r) * dim;
      for (int i = 0; i < dim; ++i) out[i] = TanhApproxInline(key[i] + query[i]);
    }
  }
}

}  // namespace

float TanhApprox(float x) { return TanhApproxInline(x); }

float LogisticApprox(float x) { return LogisticApproxInline(x); }

// Returns false at the first id outside [0, table.rows()). By then dest is already resized and
// only the rows before that id are filled. Empty ids give a 0-row dest and true.
bool Gather(const RowMatrixXi& table, const std::vector<int>& ids, RowMatrixXi* dest) {
  CHECK_NOTNULL(dest);
  dest->resize(static_cast<Eigen::Index>(ids.size()), table.cols());
  for (size_t i = 0; i < ids.size(); ++i) {
    const int id = ids[i];
    if (id < 0 || id >= table.rows()) return false;
    dest->row(i) = table.row(id);
  }
  return true;
}

QuantizedLstmCell::QuantizedLstmCell(const uint8_t* w_data, int w_rows, int w_cols,
                                     uint8_t zero_point, float scale, bool restricted_range)
    : quant_w_trans_(w_data, w_cols, w_rows),
      w_zero_point_(zero_point),
      w_scale_(scale),
      w_restricted_range_(restricted_range),
      state_dim_(w_cols / 4) {
  // The weight columns must split into four gate blocks of state_dim_ each.
  CHECK_EQ(w_cols % 4, 0);
  packed_w_trans_ = std::make_unique<const PackedQuantizedMatrix>(w_data, w_cols, w_rows);
}

void QuantizedLstmCell::Step(const RowMatrixXf* input_1, const RowMatrixXf* input_2,
                             const RowMatrixXf& prev_m_state, const RowMatrixXf& prev_c_state,
                             const RowMatrixXi* additive_input, const VectorXf* paddings,
                             float clamp_min, float clamp_max, RowMatrixXf* m_out,
                             RowMatrixXf* c_out, uint8_t* quant_buffer, int32_t* int_buffer,
                             float* float_buffer, gemmlowp::GemmContext* context) const {
  const int batch_size = static_cast<int>(prev_m_state.rows());
  CHECK_EQ(state_dim_, prev_m_state.cols());
  CHECK_EQ(batch_size, prev_c_state.rows());
  CHECK_EQ(state_dim_, prev_c_state.cols());
  int input_dim = 0;
  if (input_1 != nullptr) {
    CHECK_EQ(batch_size, input_1->rows());
    CHECK_EQ(state_dim_, input_1->cols());
    input_dim += state_dim_;
  }
  if (input_2 != nullptr) {
    CHECK_EQ(batch_size, input_2->rows());
    CHECK_EQ(state_dim_, input_2->cols());
    input_dim += state_dim_;
  }
  if (additive_input != nullptr) {
    CHECK_EQ(batch_size, additive_input->rows());
    CHECK_EQ(quant_w_trans_.rows(), additive_input->cols());
  }
  if (paddings != nullptr) CHECK_EQ(batch_size, paddings->rows());
  // The weight columns must equal n for each input that is present plus n for prev_m, so k is n,
  // 2n or 3n.
  CHECK_EQ(quant_w_trans_.cols(), input_dim + state_dim_);

  const int n = state_dim_;
  const int k = input_dim + n;
  const int gates = 4 * n;

  // Concatenate [input_1, input_2, prev_m] row by row.
  Eigen::Map<RowMatrixXf> concat(float_buffer, batch_size, k);
  int col = 0;
  if (input_1 != nullptr) {
    concat.middleCols(col, n) = *input_1;
    col += n;
  }
  if (input_2 != nullptr) {
    concat.middleCols(col, n) = *input_2;
    col += n;
  }
  concat.middleCols(col, n) = prev_m_state;

  uint8_t x_zero_point;
  float x_scale;
  // Quantization parameters come from the clamp bounds, not from the data, so values outside
  // [clamp_min, clamp_max] cannot be represented.
  ComputeQuantParams(clamp_min, clamp_max, /*restricted_range=*/false, &x_zero_point, &x_scale);
  QuantizeValues(float_buffer, batch_size * k, x_zero_point, x_scale, 0, quant_buffer);

  QuantizedMatMul(*packed_w_trans_, batch_size, -static_cast<int>(w_zero_point_), quant_buffer,
                  -static_cast<int>(x_zero_point), nullptr, w_restricted_range_, context,
                  int_buffer);
  const int64_t total = static_cast<int64_t>(batch_size) * gates;
  if (additive_input != nullptr) {
    const int32_t* add = additive_input->data();
    // The additive term is added in the integer domain and dequantized with the same factor as the
    // product, so it must already be at scale x_scale * w_scale.
    for (int64_t i = 0; i < total; ++i) int_buffer[i] += add[i];
  }

  GateActivations(int_buffer, batch_size, n, x_scale * w_scale_, float_buffer);
  m_out->resize(batch_size, n);
  c_out->resize(batch_size, n);
  UpdateCells(float_buffer, prev_c_state.data(), batch_size, n, clamp_min, clamp_max,
              c_out->data(), m_out->data());
  for (int b = 0; b < batch_size; ++b) {
    // Only a padding of exactly 1.0 keeps a row's previous states; any other value keeps the row's
    // computed update.
    if (paddings != nullptr && (*paddings)(b) == 1.0f) {
      c_out->row(b) = prev_c_state.row(b);
      m_out->row(b) = prev_m_state.row(b);
    }
  }
}

AdditiveAttention::AdditiveAttention(const RowMatrixXf& u, const RowMatrixXf& w,
                                     const VectorXf& v)
    : u_(u), w_(w), v_(v) {}

void AdditiveAttention::ComputeKeys(const RowMatrixXf& memory, RowMatrixXf* output) const {
  CHECK_NOTNULL(output);
  output->resize(memory.rows(), u_.cols());
  output->noalias() = memory * u_;
}

void AdditiveAttention::Attend(const RowMatrixXf& keys, const RowMatrixXf& values,
                               const RowMatrixXf& queries, const RowMatrixXf& paddings,
                               RowMatrixXf* context, RowMatrixXf* probs,
                               float* scratch) const {
  const int batch_size = static_cast<int>(paddings.cols());
  // paddings has source positions as rows and sentences as columns. Queries may hold several sets
  // of batch rows.
  const int src_len = static_cast<int>(paddings.rows());
  const int hidden_dim = static_cast<int>(keys.cols());
  const int dim = static_cast<int>(values.cols());
  CHECK_EQ(queries.rows() % batch_size, 0);
  CHECK_EQ(src_len * batch_size, keys.rows());
  CHECK_EQ(batch_size * src_len, values.rows());
  CHECK_EQ(dim, queries.cols());
  CHECK_EQ(queries.cols(), w_.rows());
  const int num_queries = static_cast<int>(queries.rows()) / batch_size;
  const int qb = num_queries * batch_size;

  // Scratch is carved in order: projected (qb×h), hidden (src_len·qb×h), scores (src_len·qb), then
  // by_sentence (qb×src_len). Example with one sentence, one query, src_len 3 and h 4: 4+12+3+3 =
  // 22 floats.
  float* cursor = scratch;
  Eigen::Map<RowMatrixXf> projected(cursor, qb, w_.cols());
  cursor += static_cast<int64_t>(qb) * w_.cols();
  projected.noalias() = queries * w_;

  Eigen::Map<RowMatrixXf> hidden(cursor, static_cast<int64_t>(src_len) * qb, hidden_dim);
  cursor += static_cast<int64_t>(src_len) * qb * hidden_dim;
  CHECK_EQ(hidden_dim, w_.cols());
  AttentionHidden(keys.data(), projected.data(), src_len, qb, batch_size, hidden_dim,
                  hidden.data());

  CHECK_EQ(hidden_dim, v_.rows());
  Eigen::Map<Eigen::VectorXf> scores(cursor, static_cast<int64_t>(src_len) * qb);
  cursor += static_cast<int64_t>(src_len) * qb;
  // The scratch is reused, so the scores are zeroed before the accumulating product.
  scores.setZero();
  scores.noalias() += hidden * v_;
  for (int t = 0; t < src_len; ++t) {
    for (int q = 0; q < num_queries; ++q) {
      for (int b = 0; b < batch_size; ++b) {
        // Subtracting about 1e30 per padded position drives its exponential to 0 once Softmax
        // subtracts the row maximum.
        scores(static_cast<int64_t>(t) * qb + q * batch_size + b) -= 1e30f * paddings(t, b);
      }
    }
  }

  Eigen::Map<RowMatrixXf> by_sentence(cursor, qb, src_len);
  for (int r = 0; r < qb; ++r) {
    // Transposes the position-major scores into one row per query, so Softmax can normalize each
    // row.
    for (int t = 0; t < src_len; ++t) by_sentence(r, t) = scores(static_cast<int64_t>(t) * qb + r);
  }
  Softmax(by_sentence, probs);

  CHECK_NOTNULL(context);
  context->resize(qb, dim);
  for (int q = 0; q < num_queries; ++q) {
    for (int b = 0; b < batch_size; ++b) {
      const int r = q * batch_size + b;
      context->row(r).noalias() =
          probs->row(r) * values.middleRows(static_cast<int64_t>(b) * src_len, src_len);
    }
  }
}

void Softmax(const Eigen::Ref<const RowMatrixXf>& logits, RowMatrixXf* probs) {
  CHECK_NOTNULL(probs);
  probs->resize(logits.rows(), logits.cols());
  for (Eigen::Index r = 0; r < logits.rows(); ++r) {
    if (logits.cols() == 0) continue;
    // Subtracting the row maximum makes the largest exponential 1, so none overflows.
    const float max = logits.row(r).maxCoeff();
    // The standard exp underflows to 0 for masked positions (about -1e30).
    for (Eigen::Index c = 0; c < logits.cols(); ++c) (*probs)(r, c) = std::exp(logits(r, c) - max);
  }
  // Example: logits [0, ln 3] become [1/3, 1] after exponentiation. These sum to 4/3, giving
  // probabilities [0.25, 0.75].
  for (Eigen::Index r = 0; r < logits.rows(); ++r) {
    const float sum = probs->row(r).sum();
    probs->row(r) *= 1.0f / sum;
  }
}

}  // namespace nmt
}  // namespace nlp
