/*
 * Adapts the lexmora phrase decoder and the batch neural decoder to the dictionary's engine
 * interfaces, and registers them when the program starts. Options blobs are parsed by the lexmora
 * options constructor and copied into PhraseDecoderOptions, keyed by the mode's int value. A
 * phrase decoder is built only when the text mode is present. It converts its options back to the
 * lexmora form, keeps a copy, and points into that copy for the current mode. The neural factory
 * fills a spec from the model blocks and validates it, and the word pieces when given, before
 * construction, because that constructor would otherwise die.
 */
#include "translating/native_app/dictionary/engine_adapters.h"

#include <string>
#include <utility>
#include <vector>

#include "base/logging.h"
#include "nlp/lexmora/vesk/decoder/lexmora_decoder.h"
#include "nlp/lexmora/vesk/nmt_decoder/decoder_spec.h"
#include "nlp/lexmora/vesk/nmt_decoder/model_validator.h"
#include "nlp/lexmora/vesk/nmt_decoder/offline_batch_decoder_eigen.h"
#include "nlp/lexmora/vesk/nmt_decoder/nmt_decoder_options.pb.h"
#include "nlp/lexmora/vesk/nmt_decoder/wordpiece_vocab_check.h"

namespace translating::native_app::mergeddict {
namespace {

// The state's mode options and the front's hold the same fields; one copy
// serves both directions.
template <typename To, typename From>
To CopyModeOptions(const From& m) {
  To mode;
  mode.pt_weight = m.pt_weight;
  mode.lm_weight = m.lm_weight;
  mode.monotone_weight = m.monotone_weight;
  mode.lm_order = m.lm_order;
  mode.jump_width = m.jump_width;
  mode.beamsize_cardinality = m.beamsize_cardinality;
  mode.beamsize_coverage = m.beamsize_coverage;
  mode.preproc_todo = m.preproc_todo;
  mode.extra_flag = m.extra_flag;
  return mode;
}

// Writes *options only after a successful parse, so a refused blob leaves the caller's options as
// they were.
bool ParseWithLexmora(absl::string_view blob, PhraseDecoderOptions* options) {
  bool ok = false;
  // The blob constructor reports success through ok rather than failing.
  const vesk::LexmoraDecoderOptions parsed(blob, &ok);
  if (!ok) return false;
  PhraseDecoderOptions converted;
  converted.src_lang = parsed.src_lang;
  converted.trg_lang = parsed.trg_lang;
  converted.lm = parsed.lm;
  for (const auto& [mode, values] : parsed.modes) {
    // Lexmora's mode enum becomes the int key that the dictionary side and SetMode use.
    converted.modes[static_cast<int>(mode)] = CopyModeOptions<PhraseModeOptions>(values);
  }
  *options = std::move(converted);
  return true;
}

// Wraps one LexmoraPhraseDecoder. Its own const copy of the options outlives every pointer that
// mode_options_ holds into it.
class LexmoraPhraseDecoder : public PhraseDecoder {
 public:
  explicit LexmoraPhraseDecoder(const PhraseDecoderOptions& options)
      : options_(options), decoder_(ToLexmora(options)) {
    // at() needs the text mode; MakePhraseDecoder has checked for it, so every decoder starts in
    // text mode. The pointer stays valid because options_ is const and its map never changes.
    mode_options_ = &options_.modes.at(static_cast<int>(vesk::TEXT));
  }

  // Fails on a mode outside CAMERA..SPEECH, one absent from the options, or one the decoder
  // refuses. Any failure leaves both the decoder and mode_options_ on the previous mode.
  bool SetMode(int mode) override {
    if (mode < vesk::CAMERA || mode > vesk::SPEECH) return false;
    auto it = options_.modes.find(mode);
    if (it == options_.modes.end()) return false;
    if (!decoder_.SetMode(static_cast<vesk::Mode>(mode))) return false;
    // The pointer is moved only after the decoder accepted the mode, so the two stay in step.
    mode_options_ = &it->second;
    return true;
  }
  const PhraseDecoderOptions& options() const override { return options_; }
  const PhraseModeOptions& mode_options() const override { return *mode_options_; }

  // Converts the tokens to lexmora tokens and converts the pieces back, moving each piece's text
  // instead of copying it.
  std::vector<PhrasePiece> Decode(const std::vector<PhraseToken>& inputs, const PhraseTable& table,
                                  bool pass_through) override {
    std::vector<vesk::LexmoraToken> tokens;
    tokens.reserve(inputs.size());
    for (const PhraseToken& input : inputs) tokens.push_back({input.index, input.text});
    std::vector<PhrasePiece> pieces;
    for (vesk::LexmoraPiece& piece : decoder_.Decode(tokens, table, pass_through)) {
      pieces.push_back({piece.start, piece.length, std::move(piece.text)});
    }
    return pieces;
  }

  // Modes outside CAMERA..SPEECH are dropped, so a mode the dictionary holds but lexmora lacks
  // never reaches its decoder.
  static vesk::LexmoraDecoderOptions ToLexmora(const PhraseDecoderOptions& options) {
    vesk::LexmoraDecoderOptions converted;
    converted.src_lang = options.src_lang;
    converted.trg_lang = options.trg_lang;
    converted.lm = options.lm;
    for (const auto& [mode, values] : options.modes) {
      if (mode < vesk::CAMERA || mode > vesk::SPEECH) continue;
      converted.modes[static_cast<vesk::Mode>(mode)] =
          CopyModeOptions<vesk::LexmoraModeOptions>(values);
    }
    return converted;
  }

 private:
  const PhraseDecoderOptions options_;
  vesk::LexmoraDecoder decoder_;
  const PhraseModeOptions* mode_options_ = nullptr;
};

// Checking here turns a crash in the constructor into a null result.
std::unique_ptr<PhraseDecoder> MakePhraseDecoder(const PhraseDecoderOptions& options) {
  // The front's constructor treats a missing text mode as fatal.
  if (options.modes.count(static_cast<int>(vesk::TEXT)) == 0) {
    LOG(ERROR) << "Phrase decoder options have no text mode";
    return nullptr;
  }
  return std::make_unique<LexmoraPhraseDecoder>(options);
}

// Forwards decoding, with the caller's pool, straight to the Eigen batch decoder.
class BatchNmtDecoder : public NmtDecoder {
 public:
  explicit BatchNmtDecoder(const morva_nmt::BatchDecoderSpec& spec) : decoder_(spec) {}
  void Decode(const std::vector<std::string>& inputs, ThreadPool* pool,
              std::vector<std::unique_ptr<offline::DecodeOut>>* outputs) override {
    decoder_.Decode(inputs, pool, outputs);
  }

 private:
  morva_nmt::OfflineBatchDecoderEigen decoder_;
};

// Returns null when the options are missing or when validation fails.
std::unique_ptr<NmtDecoder> MakeNmtDecoder(const NmtModelBlocks& blocks) {
  if (blocks.options == nullptr) return nullptr;
  morva_nmt::BatchDecoderSpec spec(*blocks.options);
  spec.model_data = blocks.graph.data;
  spec.model_size = blocks.graph.size;
  spec.src_vocab_data = reinterpret_cast<const char*>(blocks.src_vocab.data);
  spec.src_vocab_size = blocks.src_vocab.size;
  // An empty target vocabulary is passed as a null pointer rather than as a zero-length view.
  spec.trg_vocab_data =
      blocks.trg_vocab.size == 0 ? nullptr : reinterpret_cast<const char*>(blocks.trg_vocab.data);
  spec.trg_vocab_size = blocks.trg_vocab.size;
  // The decoder's constructor treats bad values as fatal: check them first.
  std::string error;
  // The validator's message is discarded; the caller sees only null.
  if (!morva_nmt::ValidateNmtModel(spec, &error)) return nullptr;
  // A word-piece model whose pieces the network does not know fails the
  // load rather than decoding garbage.
  if (blocks.src_wordpieces.size != 0 &&
      !morva_nmt::ValidateNmtWordPieces(
          std::string(reinterpret_cast<const char*>(blocks.src_wordpieces.data),
                      blocks.src_wordpieces.size),
          spec, &error)) {
    return nullptr;
  }
  return std::make_unique<BatchNmtDecoder>(spec);
}

// Runs during static initialisation, so linking this file is enough to install the real engines.
const bool kRegistered = [] {
  RegisterTranslationEngines(RealTranslationEngines());
  return true;
}();

}  // namespace

TranslationEngines RealTranslationEngines() {
  // The order must match the fields of TranslationEngines: options parser, phrase decoder factory,
  // then neural decoder factory.
  return {ParseWithLexmora, MakePhraseDecoder, MakeNmtDecoder};
}

}  // namespace translating::native_app::mergeddict
