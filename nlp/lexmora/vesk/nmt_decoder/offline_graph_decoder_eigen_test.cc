/*
 * Checks the decoder against double-precision references built from the same image bytes and
 * quantisation rules. Covered are the gate-table product, state sizing, every encoder output,
 * attention and decoder step at several widths, the tables derived at construction, ties, batch
 * independence and the fatal paths. Network writes a fixture model into an image and builds a
 * decoder and suitably sized states over it. ReferenceCell, ReferenceEncode and ExpectAttention
 * recompute one layer, one sentence's encoding and one attention from that model. They quantise
 * inputs the same way, so integer sums can be compared exactly.
 */
#include "nlp/lexmora/vesk/nmt_decoder/offline_graph_decoder_eigen.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "nlp/lexmora/vesk/nmt_decoder/model_image.h"
#include "nlp/lexmora/vesk/nmt_decoder/quantization.h"
#include "nlp/lexmora/vesk/nmt_decoder/testing/model_image_writer.h"

namespace morva_nmt {
namespace {

using fixtures::RawModel;
using nlp::nmt::ComputeQuantParams;
using nlp::nmt::QuantizeValue;

struct Params {
  uint8_t zero_point;
  float scale;
};

// The zero point and scale that ComputeQuantParams gives a block, in full or restricted range.
Params RangeOf(const fixtures::RawBlock& block, bool restricted) {
  Params p;
  ComputeQuantParams(block.min, block.max, restricted, &p.zero_point, &p.scale);
  return p;
}

// A decoder over a writer-made image, with a state sized as the greedy
// search sizes it.
class Network {
 public:
  // image_ is declared before decoder_, so the bytes spec_.model_data points to outlive the
  // decoder, which is destroyed first.
  Network(const RawModel& model, int n, int s, int v)
      : model_(model), image_(fixtures::WriteModelImage(model)), n_(n), v_(v) {
    spec_.model_data = reinterpret_cast<const uint8_t*>(image_.data());
    spec_.model_size = image_.size();
    spec_.num_lstms = 2;
    spec_.num_nodes = n;
    spec_.src_vocab_size = s;
    spec_.trg_vocab_size = v;
    decoder_ = std::make_unique<OfflineGraphDecoderEigen>(spec_);
  }

  // Sizes meet the state's stated minimums with room to spare. With n = 4, V = 17, T = 5 and B = 3
  // they give 48 bytes, 51 integers and max(32, 36, 17)*3 = 108 floats, against the 102 floats the
  // decoder checks for.
  std::unique_ptr<GraphDecoderState> NewState(const std::vector<std::vector<int>>& srcs) const {
    int t = 0;
    for (const auto& src : srcs) t = std::max(t, static_cast<int>(src.size()));
    const int64_t b = srcs.size();
    return std::make_unique<GraphDecoderState>(
        t, b, n_, 2, 4 * n_ * b, std::max(4 * n_, v_) * b,
        std::max<int64_t>({8 * n_, (t + 1) * (n_ + 2), v_}) * b);
  }

  const RawModel& model() const { return model_; }
  const OfflineGraphDecoderEigen& decoder() const { return *decoder_; }
  GraphDecoderSpec spec() const { return spec_; }

 private:
  RawModel model_;
  std::string image_;
  int n_, v_;
  GraphDecoderSpec spec_;
  std::unique_ptr<OfflineGraphDecoderEigen> decoder_;
};

// One LSTM layer in double from the same quantised inputs.
void ReferenceCell(const fixtures::RawBlock& w, int n, const std::vector<std::vector<float>>& x,
                   const std::vector<std::vector<int64_t>>& additive,
                   const nlp::nmt::RowMatrixXf& prev_c, float clamp_min, float clamp_max,
                   Eigen::MatrixXd* m, Eigen::MatrixXd* c) {
  // Inputs are quantised over the clamp range and weights over their restricted range, so each
  // gate sum counts units of input scale times weight scale. The additive embedding gates are in
  // embedding-scale units, which coincide because the clamp range is the embedding block's range.
  const Params wq = RangeOf(w, true);
  uint8_t x_zp;
  float x_scale;
  ComputeQuantParams(clamp_min, clamp_max, false, &x_zp, &x_scale);
  const double unit = static_cast<double>(x_scale * wq.scale);
  const int batch = static_cast<int>(x.size());
  // Every sentence's input row has the same width, read from the first, so x must not be empty.
  const int k = static_cast<int>(x[0].size());
  const auto clip = [&](double v) { return std::max<double>(clamp_min, std::min<double>(clamp_max, v)); };
  m->resize(batch, n);
  c->resize(batch, n);
  for (int b = 0; b < batch; ++b) {
    std::vector<double> gate(4 * n);
    // The reference puts the first n gates through tanh and the other 3n through the logistic
    // function; a change in the cells' gate order would show up here.
    for (int u = 0; u < 4 * n; ++u) {
      int64_t sum = additive.empty() ? 0 : additive[b][u];
      for (int l = 0; l < k; ++l) {
        sum += static_cast<int64_t>(w.data[u * k + l] - wq.zero_point) *
               (QuantizeValue(x[b][l], x_zp, x_scale, 0) - x_zp);
      }
      const double g = sum * unit;
      gate[u] = u < n ? std::tanh(g) : 1.0 / (1.0 + std::exp(-g));
    }
    // Each product, the cell value and the output are clipped to the clamp range, so c and m never
    // leave it.
    for (int j = 0; j < n; ++j) {
      (*c)(b, j) = clip(clip(gate[j] * gate[n + j]) + clip(prev_c(b, j) * gate[2 * n + j]));
      (*m)(b, j) = clip(gate[3 * n + j] * (*c)(b, j));
    }
  }
}

std::vector<float> Row(const nlp::nmt::RowMatrixXf& m, int r) {
  return std::vector<float>(m.row(r).data(), m.row(r).data() + m.cols());
}

// Joins input parts in the order the cells read them.
std::vector<float> Concat(std::vector<float> a, const std::vector<float>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// ASSERT failures return from this helper only; the message names the matrix and the cell that
// differs.
void ExpectNear(const nlp::nmt::RowMatrixXf& got, const Eigen::MatrixXd& want, double tol,
                const std::string& what) {
  ASSERT_EQ(got.rows(), want.rows()) << what;
  ASSERT_EQ(got.cols(), want.cols()) << what;
  for (int r = 0; r < got.rows(); ++r) {
    for (int c = 0; c < got.cols(); ++c) {
      ASSERT_NEAR(got(r, c), want(r, c), tol) << what << " (" << r << ", " << c << ")";
    }
  }
}

TEST(PrecomputeEmbeddingGatesTest, EqualsNaiveProductOverShapes) {
  std::mt19937 rng(77);
  const int sizes[] = {1, 3, 17, 33};
  for (int rows : sizes) {
    for (int cols : sizes) {
      for (int units : sizes) {
        std::vector<uint8_t> emb(rows * cols), w(units * cols);
        for (auto& b : emb) b = static_cast<uint8_t>(rng());
        for (auto& b : w) b = static_cast<uint8_t>(1 + rng() % 255);
        const uint8_t emb_zp = rng() % 256, w_zp = 1 + rng() % 255;
        RowMatrixXi out;
        PrecomputeEmbeddingGates(emb.data(), rows, cols, emb_zp, w.data(), units, cols, w_zp,
                                 &out);
        ASSERT_EQ(out.rows(), rows);
        ASSERT_EQ(out.cols(), units);
        for (int r = 0; r < rows; ++r) {
          for (int u = 0; u < units; ++u) {
            int64_t want = 0;
            for (int l = 0; l < cols; ++l) {
              want += static_cast<int64_t>(w[u * cols + l] - w_zp) * (emb[r * cols + l] - emb_zp);
            }
            ASSERT_EQ(out(r, u), want) << rows << "x" << cols << "x" << units;
          }
        }
      }
    }
  }
  RowMatrixXi out;
  const std::vector<uint8_t> bytes(16, 1);
  EXPECT_DEATH(PrecomputeEmbeddingGates(bytes.data(), 2, 3, 0, bytes.data(), 2, 4, 1, &out),
               "emb_cols == w_trans_cols");
}

TEST(GraphDecoderStateTest, SizesMatricesAndBuffers) {
  // A quant size of 0 and an int size of -1 both give empty buffers, and keys get T*B = 10 rows.
  const GraphDecoderState state(5, 2, 3, 2, 0, -1, 7);
  EXPECT_EQ(state.src_paddings.rows(), 5);
  EXPECT_EQ(state.src_paddings.cols(), 2);
  EXPECT_EQ(state.atten_keys.rows(), 10);
  EXPECT_EQ(state.atten_values.cols(), 3);
  ASSERT_EQ(state.lstm_m.size(), 2u);
  EXPECT_TRUE(state.lstm_c[1].isZero());
  EXPECT_EQ(state.atten_prob.cols(), 5);
  EXPECT_EQ(state.predict_prob_argmax.size(), 2u);
  EXPECT_TRUE(state.quant_buffer.empty());
  EXPECT_TRUE(state.int_buffer.empty());
  EXPECT_EQ(state.float_buffer, std::vector<float>(7, 0.0f));
}

// The attention of the state's keys and values for one query per sentence,
// in double.
void ExpectAttention(const OfflineGraphDecoderEigen& decoder, const GraphDecoderState& state,
                     const nlp::nmt::RowMatrixXf& queries, const std::vector<int>& lengths) {
  // Scores are v . tanh(key + query*w) over a sentence's real positions only, and the softmax
  // subtracts the largest score first. Padded positions stay at probability 0. Key row t*B + b and
  // value row b*T + t follow the state's two layouts.
  const int batch = static_cast<int>(lengths.size());
  const int src_len = static_cast<int>(state.src_paddings.rows());
  const int n = decoder.num_nodes();
  const Eigen::MatrixXd w = decoder.attention().w().cast<double>();
  const Eigen::VectorXd va = decoder.attention().v().cast<double>();
  Eigen::MatrixXd probs_want = Eigen::MatrixXd::Zero(batch, src_len);
  Eigen::MatrixXd context_want = Eigen::MatrixXd::Zero(batch, n);
  for (int b = 0; b < batch; ++b) {
    const Eigen::RowVectorXd q = queries.row(b).cast<double>() * w;
    std::vector<double> score(lengths[b]);
    for (int t = 0; t < lengths[b]; ++t) {
      const Eigen::RowVectorXd key = state.atten_keys.row(t * batch + b).cast<double>();
      score[t] = (key + q).array().tanh().matrix().dot(va);
    }
    const double max = *std::max_element(score.begin(), score.end());
    double sum = 0;
    for (double sc : score) sum += std::exp(sc - max);
    for (int t = 0; t < lengths[b]; ++t) {
      probs_want(b, t) = std::exp(score[t] - max) / sum;
      context_want.row(b) +=
          probs_want(b, t) * state.atten_values.row(b * src_len + t).cast<double>();
    }
  }
  ExpectNear(state.atten_prob, probs_want, 1e-5, "probs");
  ExpectNear(state.atten_context, context_want, 1e-5, "context");
}

// The encoder outputs of one sentence, encoded alone, in double: backward
// layer 0 from its last position, then forward layers 0 and 1.
std::vector<std::vector<float>> ReferenceEncode(const RawModel& model, int n, float clamp_min,
                                                float clamp_max, const std::vector<int>& ids) {
  // The same ranges the decoder uses: the encoder embedding's, and the backward layer-0 weights'
  // for both directions.
  const Params emb = RangeOf(model[kEncEmb], false);
  const Params lstm = RangeOf(model[kEncLstm0BUpperTrans], true);
  // The integer gate row for one id, as PrecomputeEmbeddingGates would store it.
  const auto emb_gates = [&](int block, int id) {
    std::vector<std::vector<int64_t>> gates(1, std::vector<int64_t>(4 * n));
    for (int u = 0; u < 4 * n; ++u) {
      for (int l = 0; l < n; ++l) {
        gates[0][u] += static_cast<int64_t>(model[block].data[u * n + l] - lstm.zero_point) *
                       (model[kEncEmb].data[id * n + l] - emb.zero_point);
      }
    }
    return gates;
  };
  const auto to_float = [](const Eigen::MatrixXd& m) {
    return nlp::nmt::RowMatrixXf(m.cast<float>());
  };
  const int len = static_cast<int>(ids.size());
  std::vector<std::vector<float>> backward(len), out(len);
  nlp::nmt::RowMatrixXf m = nlp::nmt::RowMatrixXf::Zero(1, n), c = m;
  Eigen::MatrixXd md, cd;
  // A batch of one with no padding, so the backward pass starts at the sentence's last id.
  for (int t = len - 1; t >= 0; --t) {
    ReferenceCell(model[kEncLstm0BLowerTrans], n, {Row(m, 0)},
                  emb_gates(kEncLstm0BUpperTrans, ids[t]), c, clamp_min, clamp_max, &md, &cd);
    m = to_float(md);
    c = to_float(cd);
    backward[t] = Row(m, 0);
  }
  nlp::nmt::RowMatrixXf m0 = nlp::nmt::RowMatrixXf::Zero(1, n), c0 = m0, m1 = m0, c1 = m0;
  for (int t = 0; t < len; ++t) {
    ReferenceCell(model[kEncLstm0FLowerTrans], n, {Row(m0, 0)},
                  emb_gates(kEncLstm0FUpperTrans, ids[t]), c0, clamp_min, clamp_max, &md, &cd);
    m0 = to_float(md);
    c0 = to_float(cd);
    // Layer 1's input is forward m, backward m and previous m1, in that order.
    ReferenceCell(model[kEncLstm1Trans], n, {Concat(Concat(Row(m0, 0), backward[t]), Row(m1, 0))},
                  {}, c1, clamp_min, clamp_max, &md, &cd);
    m1 = to_float(md);
    c1 = to_float(cd);
    out[t] = Row(m1, 0);
  }
  return out;
}

class NetworkStepTest : public ::testing::TestWithParam<int> {};

TEST_P(NetworkStepTest, EveryStepMatchesAStepIsolatedReference) {
  const int n = GetParam(), s = 11, v = 17;
  const RawModel model = fixtures::RandomModel({n, s, v}, 1000 + n);
  const Network net(model, n, s, v);
  const OfflineGraphDecoderEigen& decoder = net.decoder();
  std::mt19937 rng(n);
  // Three sentences of lengths 2, 5 and 1, so T is 5 and two of them are padded.
  const std::vector<int> lengths = {2, 5, 1};
  std::vector<std::vector<int>> srcs;
  for (int len : lengths) {
    std::vector<int> ids(len);
    for (int& id : ids) id = static_cast<int>(rng() % s);
    srcs.push_back(ids);
  }
  const int batch = static_cast<int>(srcs.size()), src_len = 5;
  auto state = net.NewState(srcs);
  decoder.Encode(srcs, state.get());

  // Encoder outputs against each sentence encoded alone; padded positions
  // repeat the last output. Then the first attention, with a zero query.
  for (int b = 0; b < batch; ++b) {
    const auto want = ReferenceEncode(model, n, decoder.clamp_min(), decoder.clamp_max(), srcs[b]);
    for (int t = 0; t < src_len; ++t) {
      // Padded positions must repeat the last real output; for the one-id sentence every position
      // compares with out[0].
      const std::vector<float>& row = want[std::min(t, lengths[b] - 1)];
      for (int j = 0; j < n; ++j) {
        ASSERT_NEAR(state->atten_values(b * src_len + t, j), row[j], 1e-5)
            << "b " << b << " t " << t << " j " << j;
      }
    }
  }
  ExpectAttention(decoder, *state, nlp::nmt::RowMatrixXf::Zero(batch, n), lengths);

  const float clamp_min = decoder.clamp_min(), clamp_max = decoder.clamp_max();
  const Params emb = RangeOf(model[kEncEmb], false);
  const Params lstm = RangeOf(model[kEncLstm0BUpperTrans], true);
  const Params sw = RangeOf(model[kSoftmaxWTrans], true);
  std::vector<int> last(batch, 0);
  for (int step = 0; step < 4; ++step) {
    // Copies are taken before the step because DecodeStep overwrites the state in place.
    const auto prev_m = state->lstm_m, prev_c = state->lstm_c;
    const nlp::nmt::RowMatrixXf prev_context = state->atten_context;
    decoder.DecodeStep(last, state.get());

    // Decoder layer 0: the embedding gates from the image, then the context
    // and the previous m.
    std::vector<std::vector<int64_t>> emb_gates(batch, std::vector<int64_t>(4 * n));
    std::vector<std::vector<float>> x0, x1;
    for (int b = 0; b < batch; ++b) {
      for (int u = 0; u < 4 * n; ++u) {
        int64_t sum = 0;
        for (int l = 0; l < n; ++l) {
          sum += static_cast<int64_t>(model[kDecLstm0UpperTrans].data[u * n + l] - lstm.zero_point) *
                 (model[kDecEmb].data[last[b] * n + l] - emb.zero_point);
        }
        emb_gates[b][u] = sum;
      }
      // Layer 0 gets the previous context then the previous m0; layer 1 gets the new m0, the
      // previous context and the previous m1.
      x0.push_back(Concat(Row(prev_context, b), Row(prev_m[0], b)));
      x1.push_back(Concat(Concat(Row(state->lstm_m[0], b), Row(prev_context, b)),
                          Row(prev_m[1], b)));
    }
    Eigen::MatrixXd m_want, c_want;
    ReferenceCell(model[kDecLstm0LowerTrans], n, x0, emb_gates, prev_c[0], clamp_min, clamp_max,
                  &m_want, &c_want);
    ExpectNear(state->lstm_m[0], m_want, 1e-5, "m0");
    ExpectNear(state->lstm_c[0], c_want, 1e-5, "c0");
    ReferenceCell(model[kDecLstm1Trans], n, x1, {}, prev_c[1], clamp_min, clamp_max, &m_want,
                  &c_want);
    ExpectNear(state->lstm_m[1], m_want, 1e-5, "m1");
    ExpectNear(state->lstm_c[1], c_want, 1e-5, "c1");

    // Attention with the new layer-0 output as query.
    ExpectAttention(decoder, *state, state->lstm_m[0], lengths);
    for (int b = 0; b < batch; ++b) {
      int best = 0;
      for (int t = 1; t < src_len; ++t) {
        if (state->atten_prob(b, t) > state->atten_prob(b, best)) best = t;
      }
      EXPECT_EQ(state->atten_prob_argmax[b], best);
    }
    // Sentence 0 has two ids and sentence 2 one, so these positions are padding and must get
    // exactly zero attention.
    EXPECT_EQ(state->atten_prob(0, 2), 0.0f);
    EXPECT_EQ(state->atten_prob(2, 1), 0.0f);

    // Integer logits: exact.
    for (int b = 0; b < batch; ++b) {
      // Logits are rebuilt from the bias table plus weight and quantised activation products.
      // Integer arithmetic makes equality exact, and the strict comparison keeps the lowest id on
      // ties.
      int best = 0;
      for (int i = 0; i < v; ++i) {
        int64_t want = decoder.softmax_b_quant()[i];
        for (int l = 0; l < n; ++l) {
          const uint8_t q = QuantizeValue(state->lstm_m[1](b, l), decoder.act_zero_point(),
                                          decoder.act_scale(), 0);
          want += static_cast<int64_t>(model[kSoftmaxWTrans].data[i * n + l] - sw.zero_point) *
                  (q - decoder.act_zero_point());
        }
        ASSERT_EQ(state->int_buffer[b * v + i], want) << "step " << step << " b " << b;
        if (state->int_buffer[b * v + i] > state->int_buffer[b * v + best]) best = i;
      }
      EXPECT_EQ(state->predict_prob_argmax[b], best);
    }
    // The chosen ids feed the next step.
    last = state->predict_prob_argmax;
  }
}

// The step test runs for widths 4, 8 and 13.
INSTANTIATE_TEST_SUITE_P(Widths, NetworkStepTest, ::testing::Values(4, 8, 13));

TEST(NetworkTest, ConstructionDerivesTablesAndBias) {
  const int n = 4, s = 6, v = 5;
  const RawModel model = fixtures::RandomModel({n, s, v}, 8);
  const Network net(model, n, s, v);
  const OfflineGraphDecoderEigen& decoder = net.decoder();
  // The fixture's encoder embedding range must come out as the clamp range [-2, 2].
  EXPECT_EQ(decoder.clamp_min(), -2.0f);
  EXPECT_EQ(decoder.clamp_max(), 2.0f);
  const Params emb = RangeOf(model[kDecEmb], false);
  const Params lstm = RangeOf(model[kDecLstm0UpperTrans], true);
  const auto& table = decoder.dec_lstm_0_emb_feat_quant();
  ASSERT_EQ(table.rows(), v);
  ASSERT_EQ(table.cols(), 4 * n);
  for (int r = 0; r < v; ++r) {
    for (int u = 0; u < 4 * n; ++u) {
      int64_t want = 0;
      for (int l = 0; l < n; ++l) {
        want += static_cast<int64_t>(model[kDecLstm0UpperTrans].data[u * n + l] - lstm.zero_point) *
                (model[kDecEmb].data[r * n + l] - emb.zero_point);
      }
      EXPECT_EQ(table(r, u), want);
    }
  }
  const Params att = RangeOf(model[kAttenU], false);
  EXPECT_EQ(decoder.attention().u()(1, 2),
            nlp::nmt::Dequantize(model[kAttenU].data[1 * n + 2], att.zero_point, att.scale));
  const Params bias = RangeOf(model[kSoftmaxB], false);
  const Params sw = RangeOf(model[kSoftmaxWTrans], true);
  // Each bias must equal its dequantised value divided by weight scale times activation scale,
  // rounded.
  for (int i = 0; i < v; ++i) {
    EXPECT_EQ(decoder.softmax_b_quant()[i],
              static_cast<int32_t>(std::roundf(
                  nlp::nmt::Dequantize(model[kSoftmaxB].data[i], bias.zero_point, bias.scale) /
                  (sw.scale * decoder.act_scale()))));
  }
  EXPECT_EQ(decoder.softmax_w_trans()[0], model[kSoftmaxWTrans].data[0]);
}

TEST(NetworkTest, ZeroPointImageGivesTheBiasAndTiesPickTheLowestId) {
  const int n = 4, s = 6, v = 9;
  RawModel model = fixtures::RandomModel({n, s, v}, 9);
  // With every weight at its zero point all products vanish, so logits equal the integer bias. Ids
  // 1 and 4 share the largest bias byte, 250, and the lower id, 1, must win at every step.
  fixtures::SetAllToZeroPoint(&model);
  model[kSoftmaxB].data = {10, 250, 30, 40, 250, 5, 6, 7, 8};
  const Network net(model, n, s, v);
  const std::vector<std::vector<int>> srcs = {{1, 2, 3}, {4}};
  auto state = net.NewState(srcs);
  net.decoder().Encode(srcs, state.get());
  std::vector<int> last = {0, 5};
  for (int step = 0; step < 3; ++step) {
    net.decoder().DecodeStep(last, state.get());
    for (int b = 0; b < 2; ++b) {
      for (int i = 0; i < v; ++i) {
        EXPECT_EQ(state->int_buffer[b * v + i], net.decoder().softmax_b_quant()[i]);
      }
      EXPECT_EQ(state->predict_prob_argmax[b], 1);
    }
    // Zero weights: equal scores, uniform attention; the first position wins.
    EXPECT_FLOAT_EQ(state->atten_prob(0, 0), 1.0f / 3);
    EXPECT_EQ(state->atten_prob_argmax[0], 0);
    // Sentence 1 has a single id, so all its attention is on position 0.
    EXPECT_EQ(state->atten_prob(1, 0), 1.0f);
    last = state->predict_prob_argmax;
  }
}

TEST(NetworkTest, EncodeKeepsSentencesIndependentOfTheirBatch) {
  const int n = 8, s = 12, v = 7;
  const Network net(fixtures::RandomModel({n, s, v}, 21), n, s, v);
  const std::vector<std::vector<int>> pair = {{3, 7}, {1, 2, 11, 4, 0}};
  auto together = net.NewState(pair);
  net.decoder().Encode(pair, together.get());
  const std::vector<std::vector<int>> alone_srcs = {{3, 7}};
  auto alone = net.NewState(alone_srcs);
  net.decoder().Encode(alone_srcs, alone.get());

  // The short sentence's outputs equal its own encoding, and repeat its last
  // output beyond its end; its attention there is 0.
  for (int t = 0; t < 2; ++t) {
    // Values are sentence-major with T = 5, so rows 0 to 4 are sentence 0's positions.
    EXPECT_EQ(together->atten_values.row(t), alone->atten_values.row(t)) << t;
  }
  for (int t = 2; t < 5; ++t) {
    EXPECT_EQ(together->atten_values.row(t), together->atten_values.row(1)) << t;
    EXPECT_EQ(together->atten_prob(0, t), 0.0f);
    EXPECT_EQ(together->src_paddings(t, 0), 1.0f);
    EXPECT_EQ(together->src_paddings(t, 1), 0.0f);
  }
  // Keys are the outputs times u, position-major.
  const nlp::nmt::RowMatrixXf key = together->atten_values.row(5 + 3) * net.decoder().attention().u();
  for (int j = 0; j < n; ++j) EXPECT_NEAR(together->atten_keys(3 * 2 + 1, j), key(0, j), 1e-6);

  // A single one-piece sentence attends only to its one position.
  const std::vector<std::vector<int>> one = {{5}};
  auto single = net.NewState(one);
  net.decoder().Encode(one, single.get());
  EXPECT_EQ(single->atten_prob(0, 0), 1.0f);
  // After a step the single position still takes all attention and wins the arg-max.
  net.decoder().DecodeStep({2}, single.get());
  EXPECT_EQ(single->atten_prob(0, 0), 1.0f);
  EXPECT_EQ(single->atten_prob_argmax[0], 0);
}

TEST(NetworkTest, OutsideIdsAndBadSpecsAreFatal) {
  const int n = 4, s = 6, v = 5;
  const Network net(fixtures::RandomModel({n, s, v}, 4), n, s, v);
  // Id s is one past the source vocabulary, so the gather from the backward table fails.
  const std::vector<std::vector<int>> bad = {{1, s}};
  auto state = net.NewState(bad);
  EXPECT_DEATH(net.decoder().Encode(bad, state.get()),
               "nlp::nmt::Gather\\(enc_lstm_0_b_emb_feat_quant_, id, "
               "&src_emb_b_feat_quant\\[i\\]\\)");
  EXPECT_DEATH(net.decoder().Encode({}, state.get()), "!srcs.empty\\(\\)");
  const std::vector<std::vector<int>> good = {{1, 2}};
  // A valid Encode first, so DecodeStep reaches its gather with a state that holds keys and
  // paddings.
  net.decoder().Encode(good, state.get());
  EXPECT_DEATH(net.decoder().DecodeStep({v}, state.get()),
               "nlp::nmt::Gather\\(dec_lstm_0_emb_feat_quant_, last, &trg_emb_feat_quant\\)");
  GraphDecoderSpec spec = net.spec();
  spec.num_lstms = 3;
  EXPECT_DEATH(OfflineGraphDecoderEigen{spec}, "spec_.num_lstms == 2");
  spec.num_lstms = 2;
  // One byte short makes the image reader fail, and its message ends the process.
  spec.model_size -= 1;
  EXPECT_DEATH(OfflineGraphDecoderEigen{spec}, "ReadGraphDataBlock\\(current_address");
}

}  // namespace
}  // namespace morva_nmt
