// One decoded sentence of the neural decoder, as the rapid-response rules
// and the neural road read it: the target tokens in output order and the
// attention matrix, one row per source word with one weight per target
// token (align_prob[j][k]: attention of source word j on target token k).
#ifndef TRANSLATING_OFFLINE_RAPID_RESPONSE_DECODE_OUT_H_
#define TRANSLATING_OFFLINE_RAPID_RESPONSE_DECODE_OUT_H_

#include <string>
#include <vector>

namespace translating::offline {

struct DecodeOut {
  std::vector<std::string> tokens;
  std::vector<std::vector<float>> align_prob;
};

}  // namespace translating::offline

#endif  // TRANSLATING_OFFLINE_RAPID_RESPONSE_DECODE_OUT_H_
