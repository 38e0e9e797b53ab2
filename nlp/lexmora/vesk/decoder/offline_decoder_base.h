// OfflineDecoderBase: the steps around both translation engines.
//
// Preprocess runs the dictionary's preprocessing pipeline with a todo list
// and returns the engine's input line. WordpiecesToText turns a line of
// word pieces back into words. ProjectAlignment maps the neural engine's
// attention from word pieces onto whole words: each value is the attention
// of all pieces of the source word, summed, averaged over the pieces of the
// target word. Postprocess rewrites a translation with the target
// language's post-processors (language 26, unknown, returns it unchanged).
// All operations are stateless and may run on several threads at once as
// far as the preprocessor and the post-processors allow.
#ifndef NLP_LEXMORA_VESK_DECODER_OFFLINE_DECODER_BASE_H_
#define NLP_LEXMORA_VESK_DECODER_OFFLINE_DECODER_BASE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "translating/offline/rapid_response/decode_out.h"

class ExtendedPreprocessor;

class OfflineDecoderBase {
 public:
  // `preprocessor` must not be null (fatal check).
  static std::string Preprocess(ExtendedPreprocessor* preprocessor, int32_t language,
                                absl::string_view todo, absl::string_view text);

  static std::string WordpiecesToText(absl::string_view text);

  // Fills *source_after with the source words and *target_after with the
  // target words and one row per source word of one value per target word.
  // The decoder's matrix must hold a row for every source piece, each as
  // wide as the target pieces; otherwise the outputs are left empty and the
  // result is false (with an ERROR), so a malformed decoder answer never
  // reads outside its rows.
  static bool ProjectAlignment(const std::vector<std::string>& source_before,
                               const translating::offline::DecodeOut& target_before,
                               std::vector<std::string>* source_after,
                               translating::offline::DecodeOut* target_after);

  static std::string Postprocess(int32_t language, absl::string_view source_sentence,
                                 absl::string_view translation);
};

#endif  // NLP_LEXMORA_VESK_DECODER_OFFLINE_DECODER_BASE_H_
