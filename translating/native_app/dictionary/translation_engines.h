// The engines a dictionary state builds from its segments, behind narrow
// interfaces: phrase-based decoders built from PhraseDecoderOptions and a
// neural batch decoder built from the neural segments. The engines' own
// modules register their factories (RegisterTranslationEngines); a state
// can also be given factories directly (tests). A factory returns null
// when it cannot build an engine from the data, and the state's
// initialisation fails with it.
//
// A factory over an engine whose constructor ends the process on bad
// values checks the data first: the phrase-based front needs the text mode
// in its options (and the options parser rejects values the search cannot
// take), the neural batch decoder needs its model validated before it is
// built. The pool handed to NmtDecoder::Decode is the neural engine's own
// pool interface.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_TRANSLATION_ENGINES_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_TRANSLATION_ENGINES_H_

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "nlp/lexmora/vesk/nmt_decoder/thread_pool.h"
#include "translating/native_app/dictionary/phrase_table.h"
#include "translating/offline/rapid_response/decode_out.h"

class ApproxMapLM;

namespace nlp {
class NMTDecoderOptions;
}  // namespace nlp

namespace translating::native_app::mergeddict {

// Runs each scheduled task exactly once, on any thread. The task is taken
// over before Schedule returns.
using ThreadPool = morva_nmt::ThreadPool;

// Settings of one decoder mode (0 camera, 1 text, 2 speech).
struct PhraseModeOptions {
  float pt_weight = 0;
  std::vector<float> lm_weight;
  float monotone_weight = 0;
  int32_t lm_order = 0;
  int32_t jump_width = 0;
  int32_t beamsize_cardinality = 0;
  int32_t beamsize_coverage = 0;
  std::string preproc_todo;  // ':'-separated preprocessing steps
  bool extra_flag = false;
};

struct PhraseDecoderOptions {
  int32_t src_lang = 0;
  int32_t trg_lang = 0;
  const ApproxMapLM* lm = nullptr;  // owned by the state; null: no LM feature
  std::map<int, PhraseModeOptions> modes;
};

// Parses "<decimal byte count>:<that many bytes of a serialized
// vesk.DecoderOptions>". False (options untouched) on any malformation.
bool ParsePhraseDecoderOptions(absl::string_view blob, PhraseDecoderOptions* options);

struct PhraseToken {
  int32_t index = 0;
  absl::string_view text;
};

struct PhrasePiece {
  int16_t source_start = 0;
  int16_t source_count = 0;
  std::string text;
};

// One phrase-based decoder; used by one thread at a time.
class PhraseDecoder {
 public:
  virtual ~PhraseDecoder() = default;
  // True when the mode is (now) current; false when the options lack it.
  virtual bool SetMode(int mode) = 0;
  virtual const PhraseDecoderOptions& options() const = 0;
  virtual const PhraseModeOptions& mode_options() const = 0;
  // With an empty table or pass_through: one piece {index, 1, text} per
  // input.
  virtual std::vector<PhrasePiece> Decode(const std::vector<PhraseToken>& inputs,
                                          const PhraseTable& table, bool pass_through) = 0;
};

// Built in mode text; null when the options have no text mode or the
// decoder cannot be built.
using PhraseDecoderFactory =
    std::function<std::unique_ptr<PhraseDecoder>(const PhraseDecoderOptions&)>;

// One block of a neural model inside the dictionary files.
struct ModelBlock {
  const uint8_t* data = nullptr;
  uint64_t size = 0;
};

struct NmtModelBlocks {
  const nlp::NMTDecoderOptions* options = nullptr;
  ModelBlock graph;
  ModelBlock src_vocab;
  ModelBlock trg_vocab;
  // The source word-piece model (serialised); empty when absent.
  ModelBlock src_wordpieces;
};

class NmtDecoder {
 public:
  virtual ~NmtDecoder() = default;
  // One DecodeOut per input (word pieces separated by blanks), in order.
  virtual void Decode(const std::vector<std::string>& inputs, ThreadPool* pool,
                      std::vector<std::unique_ptr<offline::DecodeOut>>* outputs) = 0;
};

// Null when the blocks do not make a decoder.
using NmtDecoderFactory = std::function<std::unique_ptr<NmtDecoder>(const NmtModelBlocks&)>;

// Parses the decoder-options segment's blob; false when the options cannot
// drive a decoder. Empty: ParsePhraseDecoderOptions.
using PhraseOptionsParser = std::function<bool(absl::string_view, PhraseDecoderOptions*)>;

struct TranslationEngines {
  PhraseOptionsParser phrase_options_parser;
  PhraseDecoderFactory phrase_decoder;
  NmtDecoderFactory nmt_decoder;
};

// Process-wide factories (a factory left empty keeps the registered one).
void RegisterTranslationEngines(const TranslationEngines& engines);
TranslationEngines RegisteredTranslationEngines();

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_TRANSLATION_ENGINES_H_
