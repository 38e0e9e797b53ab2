/*
 * Loads a word-piece model through the reporting path and parses the source vocabulary from the
 * spec's raw bytes. It then requires every model symbol other than the unknown mark to appear as a
 * vocabulary entry. Check stops at the first failure and writes its reason; ValidateNmtWordPieces
 * adds the single ERROR line.
 */
#include "nlp/lexmora/vesk/nmt_decoder/wordpiece_vocab_check.h"

#include <vector>

#include "absl/container/flat_hash_set.h"
#include "absl/strings/str_cat.h"
#include "base/logging.h"
#include "nlp/lexmora/vesk/nmt_decoder/vocab.h"
#include "nlp/lexmora/vesk/nmt_decoder/wordpiece_preprocessor.h"
#include "nlp/preproc/internal/loggable_text.h"

namespace morva_nmt {
namespace {

bool Check(const std::string& model_pb_str, const GreedyDecoderSpec& spec, std::string* error) {
  WordpiecePreprocessor wordpieces;
  std::string reason;
  // The reason gets a prefix naming which part failed, which the tests match on.
  if (!wordpieces.LoadFromPbStr(model_pb_str, &reason)) {
    *error = absl::StrCat("word-piece model: ", reason);
    return false;
  }
  if (spec.src_vocab_data == nullptr) {
    *error = "source vocabulary present";
    return false;
  }
  VocabText vocab;
  if (!ParseVocabText(absl::string_view(spec.src_vocab_data, spec.src_vocab_bytes()), &vocab,
                      &reason)) {
    *error = absl::StrCat("source vocabulary: ", reason);
    return false;
  }
  // The views point into vocab.words, which lives until the end of this function and so outlasts
  // the set.
  const absl::flat_hash_set<absl::string_view> words(vocab.words.begin(), vocab.words.end());
  std::vector<std::string> symbols;
  wordpieces.model().GetSymbols(&symbols);
  for (const std::string& symbol : symbols) {
    // The unknown mark is exempt: EncodeWord either puts a replaced character back in place of
    // every piece equal to it or fails.
    if (symbol == kUnkChar || words.contains(symbol)) continue;
    *error = absl::StrCat("word piece '", nlp::LoggableText(symbol),
                          "' in the source vocabulary");
    return false;
  }
  return true;
}

}  // namespace

bool ValidateNmtWordPieces(const std::string& model_pb_str, const GreedyDecoderSpec& spec,
                           std::string* error) {
  if (Check(model_pb_str, spec, error)) return true;
  LOG(ERROR) << "Word pieces do not fit the neural model: " << *error;
  return false;
}

}  // namespace morva_nmt
