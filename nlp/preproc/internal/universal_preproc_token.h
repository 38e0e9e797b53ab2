// UniversalPreprocToken: one token of the universal preprocessor, a piece
// of some text with its byte span in that text.
#ifndef NLP_PREPROC_INTERNAL_UNIVERSAL_PREPROC_TOKEN_H_
#define NLP_PREPROC_INTERNAL_UNIVERSAL_PREPROC_TOKEN_H_

#include <cstdint>
#include <string>

struct UniversalPreprocToken {
  std::string text;
  // Final: no later step may split the token.
  bool is_fixed = false;
  // Byte offsets into the text the token was cut from; `end` is exclusive
  // (begin + text length for a fresh token).
  int32_t begin = 0;
  int32_t end = 0;
};

#endif  // NLP_PREPROC_INTERNAL_UNIVERSAL_PREPROC_TOKEN_H_
