// The input layout of the post-processing fuzz target, shared by the target
// and its seed writer: byte 0 the target language (modulo 183), byte 1 the
// flags (bit 0 skip_capitalization, bit 1 title_case, bit 2 also run the
// Polynesian component), then the translation, a NUL byte and the source
// sentence (without a NUL byte the whole rest is the translation).
#ifndef NLP_POSTPROC_LEGACY_TESTING_POSTPROC_FUZZ_INPUT_H_
#define NLP_POSTPROC_LEGACY_TESTING_POSTPROC_FUZZ_INPUT_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "absl/strings/string_view.h"

namespace nlp {
namespace legacy_postproc {
namespace fixtures {

struct PostprocFuzzInput {
  int language = 0;
  bool skip_capitalization = false;
  bool title_case = false;
  bool polynesian = false;
  std::string translation;
  std::string source;
};

inline std::string EncodePostprocFuzzInput(const PostprocFuzzInput& input) {
  std::string out;
  out.push_back(static_cast<char>(input.language));
  out.push_back(static_cast<char>((input.skip_capitalization ? 1 : 0) |
                                  (input.title_case ? 2 : 0) | (input.polynesian ? 4 : 0)));
  out.append(input.translation);
  out.push_back('\0');
  out.append(input.source);
  return out;
}

// False when the input is shorter than its two header bytes.
inline bool DecodePostprocFuzzInput(const uint8_t* data, size_t size, PostprocFuzzInput* input) {
  if (size < 2) return false;
  input->language = data[0] % 183;
  input->skip_capitalization = (data[1] & 1) != 0;
  input->title_case = (data[1] & 2) != 0;
  input->polynesian = (data[1] & 4) != 0;
  const absl::string_view rest(reinterpret_cast<const char*>(data) + 2, size - 2);
  const size_t nul = rest.find('\0');
  input->translation = std::string(rest.substr(0, nul));
  input->source = nul == absl::string_view::npos ? "" : std::string(rest.substr(nul + 1));
  return true;
}

}  // namespace fixtures
}  // namespace legacy_postproc
}  // namespace nlp

#endif  // NLP_POSTPROC_LEGACY_TESTING_POSTPROC_FUZZ_INPUT_H_
