// Checks a neural model (--nmt-model) before a dictionary is built around
// it: the checks the load runs (ValidateNmtModel over the options, the
// network image and both vocabularies; ValidateNmtWordPieces over the
// word-piece model), and two the load lets through because stored
// dictionaries rely on them loading, but which make a new dictionary
// translate garbage: an empty word-piece model (the load then cuts no
// pieces) and a vocabulary that lists an entry twice (ids after the repeat
// no longer match the network's).
#ifndef TOOLS_DICT_BUILDER_NEURAL_MODEL_CHECK_H_
#define TOOLS_DICT_BUILDER_NEURAL_MODEL_CHECK_H_

#include <string>

#include "tools/dict_builder/neural_model_files.h"

namespace translating::dict_builder {

// True when the model is usable; otherwise false with
// "<dir>/<file>: <reason>" (or "<dir>: <reason>" for a disagreement
// between its files).
bool CheckNeuralModel(const NeuralModelFiles& model, const std::string& dir, std::string* error);

}  // namespace translating::dict_builder

#endif  // TOOLS_DICT_BUILDER_NEURAL_MODEL_CHECK_H_
