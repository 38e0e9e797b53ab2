// The network's model memory image: fifteen quantised tensors back to back.
//
// Each block: float32 min, float32 max, int32 size, 4 reserved bytes, size
// uint8 values, then zero to fifteen padding bytes up to a multiple of 16
// (all little-endian). Nothing precedes the first or follows the last block.
// The LSTM blocks (2-6, 11-13) share one range, the attention blocks (7-9)
// another, dec_emb repeats enc_emb's; softmax_w_trans and softmax_b have
// their own. The image is read in place and must outlive its readers.
#ifndef NLP_LEXMORA_VESK_NMT_DECODER_MODEL_IMAGE_H_
#define NLP_LEXMORA_VESK_NMT_DECODER_MODEL_IMAGE_H_

#include <cstdint>
#include <string>

namespace morva_nmt {

enum ModelBlockId {
  kEncEmb = 0,
  kEncLstm0BUpperTrans,
  kEncLstm0BLowerTrans,
  kEncLstm0FUpperTrans,
  kEncLstm0FLowerTrans,
  kEncLstm1Trans,
  kAttenU,
  kAttenW,
  kAttenV,
  kDecEmb,
  kDecLstm0UpperTrans,
  kDecLstm0LowerTrans,
  kDecLstm1Trans,
  kSoftmaxWTrans,
  kSoftmaxB,
  kNumModelBlocks
};

// "enc_emb", "enc_lstm_0_b_upper_trans", ... in block order.
const char* ModelBlockName(int block);

// True for blocks quantised over the restricted range (bytes 1..255).
bool ModelBlockIsRestricted(int block);

// The number of values block `block` holds for N nodes, S source and V
// target words, in 64-bit arithmetic.
int64_t ModelBlockValues(int block, int64_t n, int64_t s, int64_t v);

// One parsed block; data points into the image.
struct GraphDataBlock {
  float min = 0.0f;
  float max = 0.0f;
  int32_t size = 0;
  const uint8_t* data = nullptr;
  uint64_t block_size = 0;  // 16 + size + padding
};

// Parses the block at current_address when remain_size bytes can hold it
// (header, values and padding); does not advance. All sizes are compared in
// 64-bit arithmetic, so a negative or huge size field never reads outside.
bool ReadGraphDataBlock(const uint8_t* current_address, uint64_t remain_size, float* min,
                        float* max, int32_t* size, const uint8_t** data, uint64_t* block_size);

struct ModelImage {
  GraphDataBlock blocks[kNumModelBlocks];
};

// Reads and checks the fifteen blocks for the given network shape: every
// block fits, range groups are equal, sizes match, and the image ends with
// the last block. On failure returns false with *error set to the condition
// that failed and its values, e.g.
// "atten_v_size == spec_.num_nodes (3 vs. 4)".
bool ReadModelImage(const uint8_t* data, uint64_t size, int32_t num_nodes,
                    int32_t src_vocab_size, int32_t trg_vocab_size, ModelImage* image,
                    std::string* error);

}  // namespace morva_nmt

#endif  // NLP_LEXMORA_VESK_NMT_DECODER_MODEL_IMAGE_H_
