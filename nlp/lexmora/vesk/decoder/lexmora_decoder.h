// LexmoraDecoder: the entry into the phrase-based engine for one dictionary
// direction.
//
// LexmoraDecoderOptions parses the dictionary's options segment, "<N>:"
// followed by a serialised vesk.DecoderOptions of N bytes (only the first N
// bytes are read). The result is ok only when N is a decimal count of bytes
// that are present, the message parses and every value can drive a decoder
// (known languages, jump width and beam sizes that fit the search).
//
// The front turns the options of its current mode (TEXT at construction,
// which the options must hold) into a search decoder with the features
// CDEFAULT (-100 per identity pair), PHRASE (pt_weight), OFFLINE_LM (the
// lm_weight list, when a usable language model is set) and
// OFFLINE_DISTORTION (monotone_weight, unless 0). Decode(tokens, table)
// translates one sentence: the table's pairs plus an identity pair for
// every token without its own entry form the chart; the best path becomes
// pieces {first source token, token count, target text} in target order.
// An empty table or identity_only gives one identity piece per token; so do
// a sentence without a complete path or whose chart words are not its
// tokens one for one (an empty token, a token holding a blank), each with
// one WARNING, and sentences too long for the pieces' 16-bit fields.
//
// One front serves one sentence at a time.
#ifndef NLP_LEXMORA_VESK_DECODER_LEXMORA_DECODER_H_
#define NLP_LEXMORA_VESK_DECODER_LEXMORA_DECODER_H_

#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "nlp/morva/base/hybrid_vector.h"
#include "nlp/morva/mt/decoder.h"
#include "nlp/morva/mt/ff_spec.pb.h"
#include "nlp/prodlm/internal/offline_lm_approx_map.h"

namespace vesk {

enum Mode : int32_t { CAMERA = 0, TEXT = 1, SPEECH = 2 };

struct LexmoraModeOptions {
  float pt_weight = 0;
  std::vector<float> lm_weight;
  float monotone_weight = 0;
  int32_t lm_order = 0;
  int32_t jump_width = 0;
  int32_t beamsize_cardinality = 0;
  int32_t beamsize_coverage = 0;
  std::string preproc_todo;
  bool extra_flag = false;
};

struct LexmoraDecoderOptions {
  LexmoraDecoderOptions() = default;
  // Parses "<N>:<message>"; *ok tells whether the record may be used.
  LexmoraDecoderOptions(absl::string_view blob, bool* ok);

  int32_t src_lang = 0;
  int32_t trg_lang = 0;
  const ApproxMapLM* lm = nullptr;  // not owned
  std::map<Mode, LexmoraModeOptions> modes;
};

struct LexmoraToken {
  int32_t index = 0;
  absl::string_view text;
};

// Source phrase -> target phrase -> score (words joined by single blanks).
using LexmoraPhraseTable = std::map<std::string, std::map<std::string, float>>;

struct LexmoraPiece {
  int16_t start = 0;
  int16_t length = 0;
  std::string text;
};

class LexmoraDecoder {
 public:
  // The options must hold a TEXT mode.
  explicit LexmoraDecoder(const LexmoraDecoderOptions& options);
  virtual ~LexmoraDecoder();
  LexmoraDecoder(const LexmoraDecoder&) = delete;
  LexmoraDecoder& operator=(const LexmoraDecoder&) = delete;

  virtual void BuildDecoder();

  // False (after an ERROR) when the options have no such mode.
  bool SetMode(Mode mode);
  const LexmoraDecoderOptions& options() const { return options_; }
  const LexmoraModeOptions& mode_options() const { return *mode_options_; }
  Mode mode() const { return mode_; }

  std::vector<LexmoraPiece> Decode(const std::vector<LexmoraToken>& tokens,
                                   const LexmoraPhraseTable& table, bool identity_only);

  const std::vector<morva_mt::FF>& feature_specs() const { return feature_specs_; }
  int32_t num_features() const { return num_features_; }
  const morva_base::HybridVector& weights() const { return weights_; }

 private:
  // Whether options_.lm can serve the current mode (ERROR line otherwise).
  bool LmUsable() const;

  std::unique_ptr<morva_mt::Decoder> decoder_;
  std::vector<morva_mt::FF> feature_specs_;
  int32_t num_features_ = 0;
  morva_base::HybridVector weights_;
  LexmoraDecoderOptions options_;
  Mode mode_ = TEXT;
  const LexmoraModeOptions* mode_options_ = nullptr;
};

// The log printers.
std::ostream& operator<<(std::ostream& os, const LexmoraDecoderOptions& options);
std::ostream& operator<<(std::ostream& os, const LexmoraModeOptions& mode);
std::ostream& operator<<(std::ostream& os, const LexmoraToken& token);
std::ostream& operator<<(std::ostream& os, const LexmoraPiece& piece);
std::ostream& operator<<(std::ostream& os, const std::vector<LexmoraToken>& tokens);
std::ostream& operator<<(std::ostream& os, const std::vector<LexmoraPiece>& pieces);
// "(source, [score] target [score] target) (source, ...)".
std::string PhraseTableText(const LexmoraPhraseTable& table);

}  // namespace vesk

#endif  // NLP_LEXMORA_VESK_DECODER_LEXMORA_DECODER_H_
