/*
 * Decides whether a BatchDecoderSpec describes a usable neural model. ValidateNmtModel runs the
 * option checks, then the model image checks, then the vocabulary checks, and stops at the first
 * failure, writing its text to *error and logging it. The order matters, since the image is parsed
 * with the shape the option checks have just bounded. Each check reports only the first condition
 * it finds broken.
 */
#include "nlp/lexmora/vesk/nmt_decoder/model_validator.h"

#include <cmath>
#include <cstdint>

#include "absl/strings/str_cat.h"
#include "base/logging.h"
#include "nlp/lexmora/vesk/nmt_decoder/model_image.h"
#include "nlp/lexmora/vesk/nmt_decoder/quantization.h"
#include "nlp/lexmora/vesk/nmt_decoder/vocab.h"

namespace morva_nmt {
namespace {

// 255 * 255, the largest product of two byte values.
constexpr int64_t kMaxProduct = 255 * 255;

// False for NaN, infinities, zero and negatives.
bool FinitePositive(float x) { return std::isfinite(x) && x > 0.0f; }

// Checks run in a fixed order and only the first failure is reported; the text shows the condition
// that must hold and the value found.
bool CheckOptions(const BatchDecoderSpec& spec, std::string* error) {
  if (spec.num_buckets <= 0) {
    *error = absl::StrCat("spec_.num_buckets > 0 (", spec.num_buckets, ")");
  } else if (spec.num_buckets > kMaxNumBuckets) {
    *error = absl::StrCat("num_buckets <= ", kMaxNumBuckets, " (", spec.num_buckets, ")");
  } else if (spec.min_length <= 1) {
    *error = absl::StrCat("spec_.min_length > 1 (", spec.min_length, ")");
  } else if (!FinitePositive(spec.log_length_factor)) {
    *error = absl::StrCat("log_length_factor finite and > 0 (", spec.log_length_factor, ")");
  } else if (!FinitePositive(spec.max_length_factor)) {
    *error = absl::StrCat("max_length_factor finite and > 0 (", spec.max_length_factor, ")");
  } else if (spec.num_lstms != 2) {
    *error = absl::StrCat("spec_.num_lstms == 2 (", spec.num_lstms, ")");
  } else if (spec.num_nodes <= 0 || spec.num_nodes > kMaxNumNodes) {
    *error = absl::StrCat("0 < num_nodes <= ", kMaxNumNodes, " (", spec.num_nodes, ")");
  } else if (spec.src_vocab_words() <= 0) {
    *error = absl::StrCat("spec_.src_vocab_size > 0 (", spec.src_vocab_words(), ")");
  } else if (spec.trg_vocab_words() <= 0) {
    *error = absl::StrCat("spec_.trg_vocab_size > 0 (", spec.trg_vocab_words(), ")");
  } else {
    return true;
  }
  return false;
}

// Parses the image with the spec's word counts, not the vocabulary byte sizes, and then checks
// what ReadModelImage leaves open.
bool CheckImage(const BatchDecoderSpec& spec, std::string* error) {
  ModelImage image;
  std::string read_error;
  if (!ReadModelImage(spec.model_data, spec.model_size, spec.num_nodes, spec.src_vocab_words(),
                      spec.trg_vocab_words(), &image, &read_error)) {
    *error = read_error;
    return false;
  }
  const GraphDataBlock* blocks = image.blocks;
  // One block per range: the first of each range group plus the two blocks with their own range,
  // with the restricted flag as ModelBlockIsRestricted gives it for that block.
  const struct {
    int block;
    bool restricted;
    const char* what;
  } ranges[] = {
      {kEncEmb, false, "activation range"},
      {kEncLstm0BUpperTrans, true, "LSTM range"},
      {kAttenU, false, "attention range"},
      {kSoftmaxWTrans, true, "softmax_w_trans range"},
      {kSoftmaxB, false, "softmax_b range"},
  };
  for (const auto& r : ranges) {
    const GraphDataBlock& b = blocks[r.block];
    if (!nlp::nmt::QuantRangeIsUsable(b.min, b.max, r.restricted)) {
      *error = absl::StrCat(r.what, " finite with a positive scale ([", b.min, ", ", b.max, "])");
      return false;
    }
  }
  // Restricted blocks use bytes 1..255 only, so a 0 anywhere in their values is rejected with its
  // index.
  for (int b = 0; b < kNumModelBlocks; ++b) {
    if (!ModelBlockIsRestricted(b)) continue;
    for (int32_t i = 0; i < blocks[b].size; ++i) {
      if (blocks[b].data[i] == 0) {
        *error = absl::StrCat(ModelBlockName(b), " free of byte 0 (value ", i, ")");
        return false;
      }
    }
  }
  // The output bias in accumulator units, as the network converts it; with
  // the product added it must stay within int32.
  uint8_t act_zp, w_zp, b_zp;
  float act_scale, w_scale, b_scale;
  nlp::nmt::ComputeQuantParams(blocks[kEncEmb].min, blocks[kEncEmb].max, false, &act_zp,
                               &act_scale);
  nlp::nmt::ComputeQuantParams(blocks[kSoftmaxWTrans].min, blocks[kSoftmaxWTrans].max, true,
                               &w_zp, &w_scale);
  nlp::nmt::ComputeQuantParams(blocks[kSoftmaxB].min, blocks[kSoftmaxB].max, false, &b_zp,
                               &b_scale);
  // One accumulator unit in real terms, the product of the weight and activation scales.
  const float unit = w_scale * act_scale;
  // Room left after num_nodes products of at most 255 * 255; with 3 nodes that is 2147483647 -
  // 195075 = 2147288572.
  const int64_t limit = INT32_MAX - static_cast<int64_t>(spec.num_nodes) * kMaxProduct;
  for (int32_t i = 0; i < blocks[kSoftmaxB].size; ++i) {
    const float bias = nlp::nmt::Dequantize(blocks[kSoftmaxB].data[i], b_zp, b_scale) / unit;
    // Written as !(<=) so a NaN or infinite bias also fails.
    if (!(std::fabs(std::roundf(bias)) <= static_cast<float>(limit))) {
      *error = absl::StrCat("softmax bias ", i, " within the accumulator range (", bias, ")");
      return false;
    }
  }
  return true;
}

bool CheckVocabs(const BatchDecoderSpec& spec, std::string* error) {
  if (spec.src_vocab_data == nullptr || spec.src_vocab_bytes() == 0) {
    *error = "source vocabulary present";
    return false;
  }
  // A null target with a nonzero size is rejected, since the size would describe no text.
  if (spec.trg_vocab_data == nullptr && spec.trg_vocab_bytes() != 0) {
    *error = "target vocabulary size 0 when absent";
    return false;
  }
  VocabText source, target;
  std::string parse_error;
  if (!ParseVocabText(absl::string_view(spec.src_vocab_data, spec.src_vocab_bytes()), &source,
                      &parse_error)) {
    *error = absl::StrCat("source vocabulary: ", parse_error);
    return false;
  }
  // Without target text the source parse stands in for both sides in the count and id checks.
  const VocabText* trg = &source;
  if (spec.trg_vocab_data != nullptr) {
    if (!ParseVocabText(absl::string_view(spec.trg_vocab_data, spec.trg_vocab_bytes()), &target,
                        &parse_error)) {
      *error = absl::StrCat("target vocabulary: ", parse_error);
      return false;
    }
    trg = &target;
  }
  const int64_t source_entries = static_cast<int64_t>(source.words.size());
  const int64_t target_entries = static_cast<int64_t>(trg->words.size());
  const int32_t v = spec.trg_vocab_words();
  // The source text may list fewer words than the network has, the target at least as many, and
  // the target's special ids must fall below the network's target word count.
  if (source_entries > spec.src_vocab_words()) {
    *error = absl::StrCat("source vocabulary entries <= src_vocab_size (", source_entries,
                          " vs. ", spec.src_vocab_words(), ")");
  } else if (target_entries < v) {
    *error = absl::StrCat("target vocabulary entries >= trg_vocab_size (", target_entries,
                          " vs. ", v, ")");
  } else if (trg->bos_id >= v || trg->eos_id >= v || trg->unk_id >= v) {
    *error = absl::StrCat("target special ids < trg_vocab_size (", trg->bos_id, ", ",
                          trg->eos_id, ", ", trg->unk_id, " vs. ", v, ")");
  } else {
    return true;
  }
  return false;
}

}  // namespace

bool ValidateNmtModel(const BatchDecoderSpec& spec, std::string* error) {
  // && short-circuits, so each check runs only when the earlier ones passed, and *error holds the
  // first failure.
  if (CheckOptions(spec, error) && CheckImage(spec, error) && CheckVocabs(spec, error)) {
    return true;
  }
  LOG(ERROR) << "Invalid neural model: " << *error;
  return false;
}

}  // namespace morva_nmt
