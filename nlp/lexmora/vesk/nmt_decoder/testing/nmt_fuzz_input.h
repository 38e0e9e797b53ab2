// The input format of the neural-model fuzz target: three length-prefixed
// parts (u32 little-endian length, then the bytes) holding the serialised
// options, the source vocabulary and the target vocabulary, then the model
// image as the rest. A target length of 0xFFFFFFFF means "shared with the
// source". Lengths beyond the input are cut to what remains.
#ifndef NLP_LEXMORA_VESK_NMT_DECODER_TESTING_NMT_FUZZ_INPUT_H_
#define NLP_LEXMORA_VESK_NMT_DECODER_TESTING_NMT_FUZZ_INPUT_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace morva_nmt {
namespace fixtures {

constexpr uint32_t kSharedVocab = 0xFFFFFFFFu;

struct FuzzParts {
  std::string options;
  std::string src_vocab;
  bool shared_vocab = false;
  std::string trg_vocab;
  std::string image;
};

inline std::string JoinFuzzInput(const FuzzParts& parts) {
  std::string out;
  const auto add = [&out](const std::string& bytes, uint32_t length) {
    char prefix[4];
    std::memcpy(prefix, &length, 4);
    out.append(prefix, 4);
    out += bytes;
  };
  add(parts.options, parts.options.size());
  add(parts.src_vocab, parts.src_vocab.size());
  if (parts.shared_vocab) {
    add("", kSharedVocab);
  } else {
    add(parts.trg_vocab, parts.trg_vocab.size());
  }
  out += parts.image;
  return out;
}

inline FuzzParts SplitFuzzInput(const uint8_t* data, size_t size) {
  FuzzParts parts;
  size_t at = 0;
  const auto take = [&](std::string* out, bool* shared) {
    if (size - at < 4) {
      at = size;
      return;
    }
    uint32_t length;
    std::memcpy(&length, data + at, 4);
    at += 4;
    if (shared != nullptr && length == kSharedVocab) {
      *shared = true;
      return;
    }
    const size_t n = length < size - at ? length : size - at;
    out->assign(reinterpret_cast<const char*>(data) + at, n);
    at += n;
  };
  take(&parts.options, nullptr);
  take(&parts.src_vocab, nullptr);
  take(&parts.trg_vocab, &parts.shared_vocab);
  parts.image.assign(reinterpret_cast<const char*>(data) + at, size - at);
  return parts;
}

}  // namespace fixtures
}  // namespace morva_nmt

#endif  // NLP_LEXMORA_VESK_NMT_DECODER_TESTING_NMT_FUZZ_INPUT_H_
