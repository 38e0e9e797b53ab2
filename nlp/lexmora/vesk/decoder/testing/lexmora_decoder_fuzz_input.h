// The byte layout of the front's fuzz inputs, shared by the fuzz target and
// its seed writer:
//   byte 0        option blob length L; bytes 1..L the blob
//   next byte     flags: bit 0 attach a language model, bit 1 identity only,
//                 bits 2-3 the mode SetMode is asked for
//   next byte     token count T (mod 9); T bytes of token word indices
//   then          table entries of 3 bytes: source phrase index, target
//                 phrase index, score (signed byte / 8; 0x7F infinity,
//                 0x80 NaN)
// Indices pick from small fixed word lists (mod their size).
#ifndef NLP_LEXMORA_VESK_DECODER_TESTING_LEXMORA_DECODER_FUZZ_INPUT_H_
#define NLP_LEXMORA_VESK_DECODER_TESTING_LEXMORA_DECODER_FUZZ_INPUT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "nlp/lexmora/vesk/decoder/lexmora_decoder.h"

namespace vesk::fixtures {

struct FuzzInput {
  std::string blob;
  bool use_lm = false;
  bool identity_only = false;
  Mode mode = TEXT;
  std::vector<std::string> tokens;
  LexmoraPhraseTable table;

  std::vector<LexmoraToken> Tokens() const;
};

struct FuzzEntry {
  uint8_t source = 0;
  uint8_t target = 0;
  int8_t score = 0;
};

// False when the bytes end inside the blob or the flags.
bool DecodeFuzzInput(const uint8_t* data, size_t size, FuzzInput* input);

std::string EncodeFuzzInput(const std::string& blob, uint8_t flags,
                            const std::vector<uint8_t>& tokens,
                            const std::vector<FuzzEntry>& entries);

}  // namespace vesk::fixtures

#endif  // NLP_LEXMORA_VESK_DECODER_TESTING_LEXMORA_DECODER_FUZZ_INPUT_H_
