/*
 * Turns raw fuzzer bytes into a FuzzInput following the layout in the header, and writes that same
 * layout back for seed files. Token words and phrase-table sources and targets are chosen by
 * index, wrapping around, from small fixed lists. Those lists include an empty string, strings
 * with blanks and a lone non-ASCII byte, so the decoder also sees inputs that cannot match
 * cleanly.
 */
#include "nlp/lexmora/vesk/decoder/testing/lexmora_decoder_fuzz_input.h"

#include <limits>

namespace vesk::fixtures {
namespace {

const std::vector<std::string>& Words() {
  static const auto* const words =
      new std::vector<std::string>{"a", "b", "c", "d", "e", "a b", "", "\xC3"};
  return *words;
}

const std::vector<std::string>& Sources() {
  static const auto* const sources = new std::vector<std::string>{
      "a", "b", "c", "d", "a b", "b c", "a b c", "c d", "x", "", " a", "a  b"};
  return *sources;
}

const std::vector<std::string>& Targets() {
  static const auto* const targets =
      new std::vector<std::string>{"A", "B", "C", "A B", "", "  ", "Z Z Z", "B C"};
  return *targets;
}

// For example, byte 16 gives 2.0 and byte -8 gives -1.0.
float Score(int8_t byte) {
  if (byte == 0x7F) return std::numeric_limits<float>::infinity();
  if (byte == -128) return std::numeric_limits<float>::quiet_NaN();
  return static_cast<float>(byte) / 8.0f;
}

}  // namespace

// Token indices run from 0 in input order.
std::vector<LexmoraToken> FuzzInput::Tokens() const {
  std::vector<LexmoraToken> out;
  for (size_t i = 0; i < tokens.size(); ++i) {
    out.push_back(LexmoraToken{static_cast<int32_t>(i), tokens[i]});
  }
  return out;
}

// Expects a fresh input, since tokens and table entries are added to whatever it already holds.
bool DecodeFuzzInput(const uint8_t* data, size_t size, FuzzInput* input) {
  size_t pos = 0;
  if (size < 1) return false;
  const size_t blob_size = data[pos++];
  // The + 2 requires the flags byte and the token-count byte after the blob, so both reads below
  // stay within the data.
  if (size - pos < blob_size + 2) return false;
  input->blob.assign(reinterpret_cast<const char*>(data + pos), blob_size);
  pos += blob_size;
  const uint8_t flags = data[pos++];
  input->use_lm = (flags & 1) != 0;
  input->identity_only = (flags & 2) != 0;
  // Bits 2-3 give a value from 0 to 3, which is cast straight to Mode.
  input->mode = static_cast<Mode>((flags >> 2) & 3);
  const size_t count = data[pos++] % 9;
  // The loop also stops when the data runs out, so fewer than count tokens may be read.
  for (size_t i = 0; i < count && pos < size; ++i) {
    input->tokens.push_back(Words()[data[pos++] % Words().size()]);
  }
  // Only complete 3-byte groups become entries; one or two trailing bytes are ignored. A repeated
  // source and target pair keeps the later score.
  while (size - pos >= 3) {
    const std::string& source = Sources()[data[pos] % Sources().size()];
    const std::string& target = Targets()[data[pos + 1] % Targets().size()];
    input->table[source][target] = Score(static_cast<int8_t>(data[pos + 2]));
    pos += 3;
  }
  return true;
}

std::string EncodeFuzzInput(const std::string& blob, uint8_t flags,
                            const std::vector<uint8_t>& tokens,
                            const std::vector<FuzzEntry>& entries) {
  std::string out;
  // Writes the same layout DecodeFuzzInput reads: the length, the blob, flags, count, token bytes,
  // then the entries.
  out.push_back(static_cast<char>(blob.size()));
  out += blob.substr(0, 255);
  out.push_back(static_cast<char>(flags));
  out.push_back(static_cast<char>(tokens.size()));
  for (uint8_t t : tokens) out.push_back(static_cast<char>(t));
  for (const FuzzEntry& e : entries) {
    out.push_back(static_cast<char>(e.source));
    out.push_back(static_cast<char>(e.target));
    out.push_back(static_cast<char>(e.score));
  }
  return out;
}

}  // namespace vesk::fixtures
