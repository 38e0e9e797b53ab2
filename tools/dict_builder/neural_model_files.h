// A trained neural model's directory as the dictionary carries it:
// model.img (the network), src_vocab.txt and trg_vocab.txt (word-piece
// vocabularies), src_wordpiece_model.pb (the source word-piece model) and
// options.txt ("name: value" lines of the neural decoder options).
#ifndef TOOLS_DICT_BUILDER_NEURAL_MODEL_FILES_H_
#define TOOLS_DICT_BUILDER_NEURAL_MODEL_FILES_H_

#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "i18n/languages/language_enum.h"
#include "translating/native_app/dictionary/testing/container_writer.h"

namespace translating::dict_builder {

struct NeuralModelFiles {
  std::string graph, src_vocab, trg_vocab, wpm;
  std::string options;  // serialised NMTDecoderOptions
};

// The word piece of a period that begins a word ("\u2581.").
inline constexpr char kPeriodPiece[] = "\xE2\x96\x81.";

// The neural road's preprocessing todo: tokenise, lower-case and cut into
// word pieces; English source text first gets its British spellings turned
// American, and, when the model's source vocabulary holds the period piece
// (a model trained on sentences that end in one), a short sentence (below
// 30 pieces) without final punctuation gets that piece at its end.
std::string NeuralTodo(i18n::languages::Language source_lang, bool period_piece);
// Whether a vocabulary (one piece a line) holds kPeriodPiece.
bool HasPeriodPiece(absl::string_view vocab);

// Reads `dir`; the options get `source_lang` and the neural preprocessing
// todo. The text files (vocabularies, options) are read as every text
// input: a leading byte-order mark skipped, bytes that are not UTF-8
// refused. False with *error when a file is missing, is not UTF-8
// ("path:line: reason") or an option line is not understood.
bool ReadNeuralModelDir(const std::string& dir, i18n::languages::Language source_lang,
                        NeuralModelFiles* model, std::string* error);

// The model's segments (LangA types; the caller puts them on the source
// side): word-piece model, both vocabularies, options and the network.
std::vector<native_app::mergeddict::fixtures::SegmentSpec> NeuralModelSegments(
    const NeuralModelFiles& model);

}  // namespace translating::dict_builder

#endif  // TOOLS_DICT_BUILDER_NEURAL_MODEL_FILES_H_
