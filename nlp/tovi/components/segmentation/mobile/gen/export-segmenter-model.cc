// Lays out a trained segmentation network as the compiled-in model files.
//
//   export-segmenter-model WEIGHTS CHARS BIGRAMS OUT_DIR
//
// WEIGHTS holds float32 little-endian values written by train_segmenter.py
// (bigram embeddings 15002 x 16, char embeddings 6003 x 32, hidden weights
// 288 x 256 and bias 256, 256 x 256 and bias 256, output 256 x 2 and bias 2);
// CHARS and BIGRAMS one vocabulary entry per line. Writes
// segmenter_model.bin (layout of segmenter-params.h, embeddings quantised to
// 8 bits with one bfloat16 scale per row: value = (byte - 128) * scale),
// segmenter_chars.bin and segmenter_bigrams.bin (zero-terminated entries,
// then an empty one). Exits 1, naming the file, when an input cannot be read
// or has the wrong size (before any output is written), or when an output
// cannot be written.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "nlp/tovi/components/common/mobile/task_spec.pb.h"

namespace {

constexpr int kEmbeddingRows[2] = {15002, 6003};
constexpr int kEmbeddingCols[2] = {16, 32};
constexpr int kHiddenRows[2] = {288, 256};
constexpr int kHiddenCols[2] = {256, 256};
constexpr int kClasses = 2;
constexpr int kNumFeatures[2] = {4, 7};

void PutInt(std::string* out, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}

void PutFloats(std::string* out, const float* values, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    uint32_t bits;
    std::memcpy(&bits, &values[i], 4);
    PutInt(out, static_cast<int32_t>(bits));
  }
}

// Round to nearest even on the upper 16 bits.
uint16_t ToBfloat16(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  bits += 0x7FFF + ((bits >> 16) & 1);
  return static_cast<uint16_t>(bits >> 16);
}

float FromBfloat16(uint16_t v) {
  const uint32_t bits = static_cast<uint32_t>(v) << 16;
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

void PutQuantisedEmbedding(std::string* out, const float* w, int rows, int cols) {
  std::string bytes;
  for (int r = 0; r < rows; ++r) {
    float max_abs = 0;
    for (int c = 0; c < cols; ++c) max_abs = std::max(max_abs, std::fabs(w[r * cols + c]));
    const uint16_t scale_bits = ToBfloat16(max_abs / 127.0f);
    const float scale = FromBfloat16(scale_bits);
    out->push_back(static_cast<char>(scale_bits & 0xFF));
    out->push_back(static_cast<char>(scale_bits >> 8));
    for (int c = 0; c < cols; ++c) {
      long q = scale > 0 ? std::lround(w[r * cols + c] / scale) + 128 : 128;
      q = std::min(255L, std::max(0L, q));
      bytes.push_back(static_cast<char>(q));
    }
  }
  out->append(bytes);
}

std::string TaskSpecBytes() {
  nlp_tovi::mobile::TaskSpec spec;
  const char* const kParameters[][2] = {
      {"bin_segmenter_embedding_dims", "16;32"},
      {"bin_segmenter_embedding_names", "bigrams;chars"},
      {"bin_segmenter_features",
       "offset(-2).char-bigram offset(-1).char-bigram char-bigram offset(1).char-bigram; "
       "offset(-3).char offset(-2).char offset(-1).char offset.char offset(1).char "
       "offset(2).char offset(3).char"},
      {"bin_segmenter_features_predicate_maps", "none;none"},
      {"language", "zh"},
      {"quirel_feature_syntax_version", "2"},
      {"space_as_unk", "false"},
      {"use_embedding_network", "true"},
      {"document_analyzer", "tovi"},
  };
  for (const auto& p : kParameters) {
    auto* parameter = spec.add_parameter();
    parameter->set_name(p[0]);
    parameter->set_value(p[1]);
  }
  return spec.SerializeAsString();
}

constexpr char kUsage[] =
    "usage: export-segmenter-model WEIGHTS CHARS BIGRAMS OUT_DIR\n"
    "  WEIGHTS  float32 weights written by gen/train_segmenter.py (weights.f32)\n"
    "  CHARS    character vocabulary, 6000 entries, one per line (chars.txt)\n"
    "  BIGRAMS  character-pair vocabulary, 15000 entries, one per line (bigrams.txt)\n"
    "  OUT_DIR  existing folder that receives segmenter_model.bin,\n"
    "           segmenter_chars.bin and segmenter_bigrams.bin\n";

bool WriteFile(const std::string& path, const std::string& data) {
  std::ofstream f(path, std::ios::binary);
  f << data;
  f.close();
  if (!f) {
    std::cerr << path << ": cannot write; check that the output folder exists and is writable\n";
    return false;
  }
  return true;
}

// The vocabulary file `in` as segmenter_*.bin bytes in *data, or false
// (reported) when it cannot be read or has not `expected` entries.
bool ReadVocabulary(const std::string& in, size_t expected, std::string* data) {
  std::ifstream f(in);
  if (!f) {
    std::cerr << in << ": cannot read the vocabulary file\n";
    return false;
  }
  std::string line;
  data->clear();
  size_t n = 0;
  while (std::getline(f, line)) {
    if (line.empty()) continue;
    data->append(line);
    data->push_back('\0');
    ++n;
  }
  data->push_back('\0');
  if (n != expected) {
    std::cerr << in << ": " << n << " entries, expected " << expected << "\n";
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::cout << kUsage;
    return 0;
  }
  if (argc != 5) {
    std::cerr << kUsage;
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << argv[1] << ": cannot read the weights file\n";
    return 1;
  }
  std::stringstream raw;
  raw << in.rdbuf();
  const std::string bytes = raw.str();
  std::vector<float> w(bytes.size() / 4);
  std::memcpy(w.data(), bytes.data(), w.size() * 4);
  size_t expected = 0;
  for (int i = 0; i < 2; ++i) expected += static_cast<size_t>(kEmbeddingRows[i]) * kEmbeddingCols[i];
  for (int i = 0; i < 2; ++i) expected += static_cast<size_t>(kHiddenRows[i] + 1) * kHiddenCols[i];
  expected += static_cast<size_t>(kHiddenCols[1] + 1) * kClasses;
  if (w.size() != expected || bytes.size() % 4 != 0) {
    std::cerr << argv[1] << ": " << bytes.size() << " bytes, expected " << expected * 4
              << " (" << expected << " float32 values); train_segmenter.py writes this file\n";
    return 1;
  }
  const float* p = w.data();
  std::string out;
  for (int i = 0; i < 2; ++i) PutInt(&out, kEmbeddingRows[i]);
  for (int i = 0; i < 2; ++i) PutInt(&out, kEmbeddingCols[i]);
  for (int i = 0; i < 2; ++i) {
    PutQuantisedEmbedding(&out, p, kEmbeddingRows[i], kEmbeddingCols[i]);
    p += static_cast<size_t>(kEmbeddingRows[i]) * kEmbeddingCols[i];
  }
  const float* hidden[2];
  const float* bias[2];
  for (int i = 0; i < 2; ++i) {
    hidden[i] = p;
    p += static_cast<size_t>(kHiddenRows[i]) * kHiddenCols[i];
    bias[i] = p;
    p += kHiddenCols[i];
  }
  for (int i = 0; i < 2; ++i) PutInt(&out, kHiddenRows[i]);
  for (int i = 0; i < 2; ++i) PutInt(&out, kHiddenCols[i]);
  for (int i = 0; i < 2; ++i) PutFloats(&out, hidden[i], static_cast<size_t>(kHiddenRows[i]) * kHiddenCols[i]);
  for (int i = 0; i < 2; ++i) PutInt(&out, 1);
  for (int i = 0; i < 2; ++i) PutFloats(&out, bias[i], kHiddenCols[i]);
  PutInt(&out, kHiddenCols[1]);
  PutInt(&out, kClasses);
  PutFloats(&out, p, static_cast<size_t>(kHiddenCols[1]) * kClasses);
  p += static_cast<size_t>(kHiddenCols[1]) * kClasses;
  PutInt(&out, 1);
  PutFloats(&out, p, kClasses);
  for (int i = 0; i < 2; ++i) PutInt(&out, kNumFeatures[i]);
  const std::string spec = TaskSpecBytes();
  PutInt(&out, static_cast<int32_t>(spec.size()));
  out.append(spec);
  // Both vocabularies are checked before any file is written, so that a bad
  // input leaves the model folder as it was.
  std::string chars, bigrams;
  if (!ReadVocabulary(argv[2], 6000, &chars)) return 1;
  if (!ReadVocabulary(argv[3], 15000, &bigrams)) return 1;
  const std::string dir = argv[4];
  if (!WriteFile(dir + "/segmenter_model.bin", out)) return 1;
  if (!WriteFile(dir + "/segmenter_chars.bin", chars)) return 1;
  if (!WriteFile(dir + "/segmenter_bigrams.bin", bigrams)) return 1;
  std::cout << "wrote " << out.size() << " model bytes, task spec " << spec.size() << " bytes\n";
  return 0;
}
