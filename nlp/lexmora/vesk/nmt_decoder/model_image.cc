/*
 * Parses and checks the network's model image in place. ReadGraphDataBlock reads and bounds one
 * block. ReadModelImage walks the fifteen blocks in enum order and checks each one against the
 * range of its group's first member and against the value count ModelBlockValues gives for the
 * shape. Failure texts are built from kBlockNames and kSizeExpressions, which are indexed by block
 * id.
 */
#include "nlp/lexmora/vesk/nmt_decoder/model_image.h"

#include <cstring>
#include <sstream>

#include "absl/strings/str_cat.h"

namespace morva_nmt {
namespace {

// Indexed by ModelBlockId, so the order must match the enum.
const char* const kBlockNames[kNumModelBlocks] = {
    "enc_emb",
    "enc_lstm_0_b_upper_trans",
    "enc_lstm_0_b_lower_trans",
    "enc_lstm_0_f_upper_trans",
    "enc_lstm_0_f_lower_trans",
    "enc_lstm_1_trans",
    "atten_u",
    "atten_w",
    "atten_v",
    "dec_emb",
    "dec_lstm_0_upper_trans",
    "dec_lstm_0_lower_trans",
    "dec_lstm_1_trans",
    "softmax_w_trans",
    "softmax_b",
};

// The size check's right-hand side as written in the failure text.
const char* const kSizeExpressions[kNumModelBlocks] = {
    "spec_.src_vocab_size * spec_.num_nodes",
    "spec_.num_nodes * 4 * spec_.num_nodes",
    "spec_.num_nodes * 4 * spec_.num_nodes",
    "spec_.num_nodes * 4 * spec_.num_nodes",
    "spec_.num_nodes * 4 * spec_.num_nodes",
    "3 * spec_.num_nodes * 4 * spec_.num_nodes",
    "spec_.num_nodes * spec_.num_nodes",
    "spec_.num_nodes * spec_.num_nodes",
    "spec_.num_nodes",
    "spec_.trg_vocab_size * spec_.num_nodes",
    "spec_.num_nodes * 4 * spec_.num_nodes",
    "2 * spec_.num_nodes * 4 * spec_.num_nodes",
    "3 * spec_.num_nodes * 4 * spec_.num_nodes",
    "spec_.trg_vocab_size * spec_.num_nodes",
    "spec_.trg_vocab_size",
};

template <typename T>
T ReadLittleEndian(const uint8_t* p) {
  T value;
  std::memcpy(&value, p, sizeof(value));  // the host is little-endian
  return value;
}

// Default stream formatting, so 0.9f prints as 0.9 and NaN as nan, as the failure texts expect.
std::string FloatText(float f) {
  std::ostringstream out;
  out << f;
  return out.str();
}

// The failure text for a block that does not fit names the call with that block's output
// variables.
std::string ReadFailure(int block) {
  const std::string name = kBlockNames[block];
  // Blocks 1 to 4, 10 and 11 get a space after the opening parenthesis, which the tests match
  // exactly.
  const bool blank = block == 1 || block == 2 || block == 3 || block == 4 || block == 10 ||
                     block == 11;
  return absl::StrCat("ReadGraphDataBlock(", blank ? " " : "", "current_address, remain_size, &",
                      name, "_min, &", name, "_max, &", name, "_size, &", name, "_data, &", name,
                      "_block_size)");
}

}  // namespace

const char* ModelBlockName(int block) {
  return block >= 0 && block < kNumModelBlocks ? kBlockNames[block] : "";
}

bool ModelBlockIsRestricted(int block) {
  switch (block) {
    case kEncLstm0BUpperTrans:
    case kEncLstm0BLowerTrans:
    case kEncLstm0FUpperTrans:
    case kEncLstm0FLowerTrans:
    case kEncLstm1Trans:
    case kDecLstm0UpperTrans:
    case kDecLstm0LowerTrans:
    case kDecLstm1Trans:
    case kSoftmaxWTrans:
      return true;
    default:
      return false;
  }
}

// For example with n = 3, s = 5 and v = 7, enc_emb holds 15 values, each of the encoder's first
// LSTM blocks 36 and dec_lstm_1_trans 108; an unknown id gives -1.
int64_t ModelBlockValues(int block, int64_t n, int64_t s, int64_t v) {
  switch (block) {
    case kEncEmb:
      return s * n;
    case kEncLstm0BUpperTrans:
    case kEncLstm0BLowerTrans:
    case kEncLstm0FUpperTrans:
    case kEncLstm0FLowerTrans:
    case kDecLstm0UpperTrans:
      return n * 4 * n;
    case kEncLstm1Trans:
    case kDecLstm1Trans:
      return 3 * n * 4 * n;
    case kAttenU:
    case kAttenW:
      return n * n;
    case kAttenV:
      return n;
    case kDecEmb:
    case kSoftmaxWTrans:
      return v * n;
    case kDecLstm0LowerTrans:
      return 2 * n * 4 * n;
    case kSoftmaxB:
      return v;
    default:
      return -1;
  }
}

bool ReadGraphDataBlock(const uint8_t* current_address, uint64_t remain_size, float* min,
                        float* max, int32_t* size, const uint8_t** data, uint64_t* block_size) {
  // Each header field is read only once the bytes up to its end are known to be there, and the
  // whole 16-byte header, reserved word included, must fit before the values are looked at.
  if (remain_size < 4) return false;
  *min = ReadLittleEndian<float>(current_address);
  if (remain_size < 8) return false;
  *max = ReadLittleEndian<float>(current_address + 4);
  if (remain_size < 12) return false;
  *size = ReadLittleEndian<int32_t>(current_address + 8);
  if (remain_size < 16) return false;
  // Computed in 64 bits so that 16 plus INT32_MAX cannot overflow.
  const int64_t need = 16 + static_cast<int64_t>(*size);
  if (remain_size < static_cast<uint64_t>(need)) return false;  // a negative need is huge
  // Pads to the next multiple of 16: size 3 gives need 19, pad 13 and a 32-byte block; size 16
  // gives need 32, pad 0, also 32.
  const int64_t pad = need % 16 == 0 ? 0 : 16 - need % 16;
  *block_size = static_cast<uint64_t>(need + pad);
  if (remain_size < *block_size) return false;
  *data = current_address + 16;
  return true;
}

bool ReadModelImage(const uint8_t* data, uint64_t size, int32_t num_nodes,
                    int32_t src_vocab_size, int32_t trg_vocab_size, ModelImage* image,
                    std::string* error) {
  const uint8_t* current_address = data;
  uint64_t remain_size = size;
  float lstm_min = 0, lstm_max = 0, atten_min = 0, atten_max = 0, clamp_min = 0, clamp_max = 0;
  for (int b = 0; b < kNumModelBlocks; ++b) {
    GraphDataBlock& block = image->blocks[b];
    const std::string name = kBlockNames[b];
    // A null image fails at the first block with its read-failure text.
    if (current_address == nullptr ||
        !ReadGraphDataBlock(current_address, remain_size, &block.min, &block.max, &block.size,
                            &block.data, &block.block_size)) {
      *error = ReadFailure(b);
      return false;
    }
    // Range groups. NaN never compares equal and fails here.
    const auto same_range = [&](const std::string& lhs_min, float want_min,
                                const std::string& lhs_max, float want_max, float got_min,
                                float got_max, bool group_first) {
      // Written as !(==) so NaN on either side fails; group_first only picks the order of the two
      // sides in the text.
      if (!(got_min == want_min)) {
        *error = group_first ? absl::StrCat(lhs_min, " == ", name, "_min (", FloatText(want_min),
                                            " vs. ", FloatText(got_min), ")")
                             : absl::StrCat(name, "_min == ", lhs_min, " (", FloatText(got_min),
                                            " vs. ", FloatText(want_min), ")");
        return false;
      }
      if (!(got_max == want_max)) {
        *error = group_first ? absl::StrCat(lhs_max, " == ", name, "_max (", FloatText(want_max),
                                            " vs. ", FloatText(got_max), ")")
                             : absl::StrCat(name, "_max == ", lhs_max, " (", FloatText(got_max),
                                            " vs. ", FloatText(want_max), ")");
        return false;
      }
      return true;
    };
    // The first block of each group records the range that later members must repeat;
    // softmax_w_trans and softmax_b belong to no group and are not compared.
    switch (b) {
      case kEncEmb:
        clamp_min = block.min;
        clamp_max = block.max;
        break;
      case kEncLstm0BUpperTrans:
        lstm_min = block.min;
        lstm_max = block.max;
        break;
      case kAttenU:
        atten_min = block.min;
        atten_max = block.max;
        break;
      case kEncLstm0BLowerTrans:
      case kEncLstm0FUpperTrans:
      case kEncLstm0FLowerTrans:
      case kEncLstm1Trans:
      case kDecLstm0UpperTrans:
      case kDecLstm0LowerTrans:
      case kDecLstm1Trans:
        if (!same_range("lstm_min", lstm_min, "lstm_max", lstm_max, block.min, block.max, false)) {
          return false;
        }
        break;
      case kAttenW:
      case kAttenV:
        if (!same_range("atten_min", atten_min, "atten_max", atten_max, block.min, block.max,
                        false)) {
          return false;
        }
        break;
      // dec_emb is compared with enc_emb's range, with the recorded range named first in the
      // failure text.
      case kDecEmb:
        if (!same_range("clamp_min_", clamp_min, "clamp_max_", clamp_max, block.min, block.max,
                        true)) {
          return false;
        }
        break;
      default:
        break;
    }
    // The size is checked after the ranges, so a block with both a wrong range and a wrong size
    // reports the range.
    const int64_t want = ModelBlockValues(b, num_nodes, src_vocab_size, trg_vocab_size);
    if (block.size != want) {
      *error = absl::StrCat(name, "_size == ", kSizeExpressions[b], " (", block.size, " vs. ",
                            want, ")");
      return false;
    }
    // The last block is not stepped over, so after the loop remain_size still counts softmax_b's
    // own bytes and anything after it.
    if (b + 1 < kNumModelBlocks) {
      current_address += block.block_size;
      remain_size -= block.block_size;
    }
  }
  const uint64_t last = image->blocks[kSoftmaxB].block_size;
  // Equal only when nothing follows the last block: with V = 7 softmax_b is 32 bytes, so one extra
  // trailing byte gives 33 vs. 32.
  if (remain_size != last) {
    *error = absl::StrCat("remain_size == softmax_b_block_size (", remain_size, " vs. ", last, ")");
    return false;
  }
  return true;
}

}  // namespace morva_nmt
