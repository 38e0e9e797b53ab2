// Writer-made inputs of the neural-model fuzz target (nmt_fuzz_input.h):
// valid models of a few shapes and one breakage of each kind the validator
// must reject. Shared by the seed writer and the mutation test.
#ifndef NLP_LEXMORA_VESK_NMT_DECODER_TESTING_NMT_SEED_MODELS_H_
#define NLP_LEXMORA_VESK_NMT_DECODER_TESTING_NMT_SEED_MODELS_H_

#include <string>
#include <utility>
#include <vector>

namespace morva_nmt {
namespace fixtures {

// (file name, input bytes) pairs; the first ones are valid.
std::vector<std::pair<std::string, std::string>> NmtFuzzSeeds();

}  // namespace fixtures
}  // namespace morva_nmt

#endif  // NLP_LEXMORA_VESK_NMT_DECODER_TESTING_NMT_SEED_MODELS_H_
