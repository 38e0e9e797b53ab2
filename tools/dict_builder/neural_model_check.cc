/*
 * Checks a neural model's files before a dictionary is built around them. CheckNeuralModel runs
 * its checks in a fixed order and stops at the first failure, with a message naming the file. The
 * word-piece model must be non-empty, and CheckVocabulary must parse each vocabulary and find no
 * repeated entry. The serialised options must parse. Last, the library validates the model and the
 * word pieces through a decoder spec that points into an aligned copy of the network image and
 * into the vocabulary strings.
 */
#include "tools/dict_builder/neural_model_check.h"

#include <cstring>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "absl/strings/str_cat.h"
#include "base/log_escape.h"
#include "nlp/lexmora/vesk/nmt_decoder/decoder_spec.h"
#include "nlp/lexmora/vesk/nmt_decoder/model_validator.h"
#include "nlp/lexmora/vesk/nmt_decoder/nmt_decoder_options.pb.h"
#include "nlp/lexmora/vesk/nmt_decoder/vocab.h"
#include "nlp/lexmora/vesk/nmt_decoder/wordpiece_vocab_check.h"

namespace translating::dict_builder {
namespace {

// False with "<name>: <reason>" when the vocabulary does not parse or
// lists an entry twice.
bool CheckVocabulary(const std::string& text, const std::string& name, std::string* error) {
  morva_nmt::VocabText vocab;
  std::string reason;
  if (!morva_nmt::ParseVocabText(text, &vocab, &reason)) {
    *error = absl::StrCat(name, ": not a usable vocabulary (", reason, ")");
    return false;
  }
  // Maps each piece to the index where it was first listed. The views point into vocab.words,
  // which outlives the map.
  absl::flat_hash_map<absl::string_view, size_t> first;
  for (size_t i = 0; i < vocab.words.size(); ++i) {
    const auto [it, added] = first.emplace(vocab.words[i], i);
    // Entries are reported 1-based. For example, words {"a", "b", "a"} give "entry 3 repeats entry
    // 1".
    if (!added) {
      *error = absl::StrCat(name, ": entry ", i + 1, " repeats entry ", it->second + 1, " (\"",
                            base::EscapeForLog(vocab.words[i]),
                            "\"); every word piece must be listed once");
      return false;
    }
  }
  return true;
}

}  // namespace

bool CheckNeuralModel(const NeuralModelFiles& model, const std::string& dir, std::string* error) {
  if (model.wpm.empty()) {
    *error = dir + "/src_wordpiece_model.pb: the word-piece model is empty";
    return false;
  }
  if (!CheckVocabulary(model.src_vocab, dir + "/src_vocab.txt", error) ||
      !CheckVocabulary(model.trg_vocab, dir + "/trg_vocab.txt", error)) {
    return false;
  }
  nlp::NMTDecoderOptions options;
  if (!options.ParseFromString(model.options)) {
    *error = dir + "/options.txt: the options do not make decoder options";
    return false;
  }
  // The network image as the dictionary hands it over: 8-byte aligned.
  std::vector<uint64_t> graph((model.graph.size() + 7) / 8);
  // The copy is skipped for an empty image, whose vector has no storage.
  if (!model.graph.empty()) std::memcpy(graph.data(), model.graph.data(), model.graph.size());
  morva_nmt::BatchDecoderSpec spec(options);
  spec.model_data = reinterpret_cast<const uint8_t*>(graph.data());
  // The size is the image's own byte count, not the padded vector's, so the validator never sees
  // the zero padding.
  spec.model_size = model.graph.size();
  spec.src_vocab_data = model.src_vocab.data();
  spec.src_vocab_size = model.src_vocab.size();
  spec.trg_vocab_data = model.trg_vocab.data();
  spec.trg_vocab_size = model.trg_vocab.size();
  std::string reason;
  if (!morva_nmt::ValidateNmtModel(spec, &reason)) {
    *error = absl::StrCat(dir, ": not a neural model the library can use (", reason,
                          "); check model.img, the vocabularies and options.txt");
    return false;
  }
  // The word-piece check reuses the same spec and runs only after the model itself has validated.
  if (!morva_nmt::ValidateNmtWordPieces(model.wpm, spec, &reason)) {
    *error = absl::StrCat(dir, "/src_wordpiece_model.pb: does not fit the model (", reason, ")");
    return false;
  }
  return true;
}

}  // namespace translating::dict_builder
