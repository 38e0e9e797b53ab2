/*
 * Implements the Lexmora decoder front. LexmoraDecoderOptions parses a length-prefixed serialised
 * DecoderOptions into per-mode settings. LexmoraDecoder turns the current mode's settings into a
 * morva_mt decoder spec and runs one sentence at a time through it. BuildDecoder fills
 * feature_specs_, num_features_ and weights_ together in one fixed order, and Decode relies on it:
 * index 0 is CDEFAULT and index 1 is PHRASE. The constructor and SetMode point mode_options_ into
 * options_.modes before calling BuildDecoder, which reads through that pointer, as Decode does
 * later. The printers format options, tokens, pieces and phrase tables for logs.
 */
#include "nlp/lexmora/vesk/decoder/lexmora_decoder.h"

#include <cstring>
#include <limits>
#include <sstream>
#include <utility>

#include "absl/strings/escaping.h"
#include "absl/strings/numbers.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "base/logging.h"
#include "i18n/languages/internal/languages.h"
#include "nlp/common/internal/wordid_simple_fingerprint_map.h"
#include "nlp/lexmora/vesk/decoder/decoder_options.pb.h"
#include "nlp/morva/mt/chart.h"
#include "nlp/morva/mt/decoder_spec.pb.h"
#include "nlp/morva/mt/ff_spec_extensions.pb.h"
#include "nlp/morva/nlp/config.h"
#include "nlp/postproc/legacy/postprocessor_selector.h"
#include "nlp/preproc/internal/preproc_utilities.h"
#include "util/gtl/container_printing.h"

namespace vesk {
namespace {

// Cap on bytes shown when quoting unparsable input in a log line.
constexpr size_t kMaxQuoted = 100;
// Value count of the language-model feature.
constexpr size_t kLmValues = 3;

// Escapes at most the first kMaxQuoted bytes, so a long or binary head stays one readable log
// line.
std::string Quote(absl::string_view bytes) {
  return absl::CHexEscape(bytes.substr(0, kMaxQuoted));
}

// A language id the language-pair label can name and resolve again.
bool KnownLanguage(int32_t language) {
  // True when the name given for the id resolves again by code or name; the resolved id is not
  // compared with the original.
  const char* name = i18n::languages::LanguageName(static_cast<i18n::languages::Language>(language));
  i18n::languages::Language back;
  return i18n::languages::LanguageFromCodeOrName(name, &back);
}

// Guards the casts into int32_t fields: 2147483647 passes, while 2147483648 would turn negative
// and is rejected.
bool FitsInt32(uint32_t value) {
  return value <= static_cast<uint32_t>(std::numeric_limits<int32_t>::max());
}

// One piece per token: start is the token's own index, length is 1 and the text is copied, so the
// sentence passes through untranslated.
std::vector<LexmoraPiece> IdentityPieces(const std::vector<LexmoraToken>& tokens) {
  std::vector<LexmoraPiece> pieces;
  pieces.reserve(tokens.size());
  for (const LexmoraToken& token : tokens) {
    pieces.push_back(LexmoraPiece{static_cast<int16_t>(token.index), 1, std::string(token.text)});
  }
  return pieces;
}

}  // namespace

// ---- options ---------------------------------------------------------------------

LexmoraDecoderOptions::LexmoraDecoderOptions(absl::string_view blob, bool* ok) {
  *ok = false;
  // Without a colon, rest is empty, so only a count of 0 can pass the size check. For "3:abcd" the
  // head is "3" and only "abc" is parsed.
  const size_t colon = blob.find(':');
  const absl::string_view head = blob.substr(0, colon);
  const absl::string_view rest =
      colon == absl::string_view::npos ? absl::string_view() : blob.substr(colon + 1);
  int32_t size = 0;
  // SimpleAtoi rejects non-digits and values outside int32_t; *ok stays false on every early
  // return.
  if (!absl::SimpleAtoi(head, &size)) {
    LOG(ERROR) << "Could not parse number from '" << Quote(head) << "'";
    return;
  }
  DecoderOptions message;
  // Comparing the count with rest.size() first keeps ParseFromArray inside the blob; bytes beyond
  // the count are ignored, and a negative count is rejected.
  if (size < 0 || static_cast<size_t>(size) > rest.size() ||
      !message.ParseFromArray(rest.data(), size)) {
    LOG(ERROR) << "Could not parse proto buffer.";
    return;
  }
  if (!KnownLanguage(message.src_lang()) || !KnownLanguage(message.trg_lang())) {
    LOG(ERROR) << "Unknown language in decoder options: " << message.src_lang() << " "
               << message.trg_lang();
    return;
  }
  // Languages are stored only after both are known.
  src_lang = message.src_lang();
  trg_lang = message.trg_lang();
  // Entries with the same mode share one map slot. Scalars take the later entry's values while
  // lm_weight appends, so TEXT entries with weights [1] and [2,3] end with [1,2,3].
  for (const DecoderModeOptions& mode : message.mode_options()) {
    // A jump width of 0 is accepted; a beam size of 0 is not.
    if (!FitsInt32(mode.jump_width()) || mode.beamsize_cardinality() == 0 ||
        !FitsInt32(mode.beamsize_cardinality()) || mode.beamsize_coverage() == 0 ||
        !FitsInt32(mode.beamsize_coverage())) {
      LOG(ERROR) << "Decoder options out of range for mode " << mode.mode() << ": jump width "
                 << mode.jump_width() << ", beam sizes " << mode.beamsize_cardinality() << " "
                 << mode.beamsize_coverage();
      // Clears modes so a rejected record carries no partial mode table.
      modes.clear();
      return;
    }
    LexmoraModeOptions& m = modes[static_cast<Mode>(mode.mode())];
    m.pt_weight = mode.pt_weight();
    m.lm_weight.insert(m.lm_weight.end(), mode.lm_weight().begin(), mode.lm_weight().end());
    m.monotone_weight = mode.monotone_weight();
    m.lm_order = mode.lm_order();
    m.jump_width = static_cast<int32_t>(mode.jump_width());
    m.beamsize_cardinality = static_cast<int32_t>(mode.beamsize_cardinality());
    m.beamsize_coverage = static_cast<int32_t>(mode.beamsize_coverage());
    m.preproc_todo = mode.preproc_todo();
    m.extra_flag = mode.extra_flag();
  }
  *ok = true;
}

// ---- front -----------------------------------------------------------------------

LexmoraDecoder::LexmoraDecoder(const LexmoraDecoderOptions& options) : options_(options) {
  mode_ = TEXT;
  VLOG(1) << options_;
  auto it = options_.modes.find(TEXT);
  // A missing TEXT mode is fatal here rather than a false result.
  CHECK(it != options_.modes.end()) << "Map key not found: " << static_cast<int>(TEXT);
  // The pointer is into this front's own copy of the options; map nodes do not move, so it stays
  // valid while the front lives.
  mode_options_ = &it->second;
  BuildDecoder();
}

LexmoraDecoder::~LexmoraDecoder() = default;

bool LexmoraDecoder::SetMode(Mode mode) {
  // Same mode: no rebuild is needed.
  if (mode == mode_) return true;
  auto it = options_.modes.find(mode);
  if (it == options_.modes.end()) {
    LOG(ERROR) << "Mode is not found.";
    return false;
  }
  mode_ = mode;
  mode_options_ = &it->second;
  // The spec is built from the mode's settings, so a new mode needs a new decoder.
  BuildDecoder();
  return true;
}

// Called only after options_.lm is known to be non-null, since lm is dereferenced here.
bool LexmoraDecoder::LmUsable() const {
  const ApproxMapLM* lm = options_.lm;
  const ProdLMMetaData& metadata = lm->metadata();
  const int32_t order = mode_options_->lm_order;
  // The LM feature expects exactly kLmValues weights; any other count drops the feature rather
  // than misaligning weights_.
  if (mode_options_->lm_weight.size() != kLmValues) {
    LOG(ERROR) << "Language model left out: " << mode_options_->lm_weight.size()
               << " weights for " << kLmValues << " values";
    return false;
  }
  if (order < 1 || order > metadata.maxorder()) {
    LOG(ERROR) << "Language model left out: order " << order << " outside 1.."
               << metadata.maxorder();
    return false;
  }
  // The map is built only to prove the vocabulary description initialises, and is then discarded.
  WordIdSimpleFingerprintMap ids;
  if (!metadata.has_fingerprint_vocabinfo() || !ids.Initialize(metadata.fingerprint_vocabinfo())) {
    LOG(ERROR) << "Language model left out: no usable vocabulary description";
    return false;
  }
  return true;
}

void LexmoraDecoder::BuildDecoder() {
  // Translations of this direction are post-processed: make sure the
  // process-wide selector exists before the first sentence.
  nlp::PostprocessorSelector::GetInstance();
  // The same label goes on the decoder config and on every feature config, which ties them to this
  // language pair.
  const std::string label = morva_nlp::Config(options_.src_lang, options_.trg_lang).label();
  const LexmoraModeOptions& mode = *mode_options_;

  morva_mt::DecoderSpec spec;
  spec.mutable_ffspec();
  morva_mt::DecoderSpec::Config* config = spec.add_config();
  config->set_label(label);
  config->set_max_jump_width(mode.jump_width);
  config->set_beamsize_cardinality(mode.beamsize_cardinality);
  config->set_beamsize_coverage(mode.beamsize_coverage);
  config->set_single_best_decoding_only(true);

  // When the LM is unusable, the decoder is still built without it, after LmUsable's ERROR line.
  const bool use_lm = options_.lm != nullptr && LmUsable();
  const bool use_distortion = mode.monotone_weight != 0;
  feature_specs_.clear();
  // Example: three LM weights and monotone_weight 0.5 give 2+3+1 = 6 slots: CDEFAULT 0, PHRASE 1,
  // LM 2..4, distortion 5.
  num_features_ = 2 + (use_lm ? static_cast<int32_t>(mode.lm_weight.size()) : 0) +
                  (use_distortion ? 1 : 0);
  weights_ = morva_base::HybridVector(num_features_);
  int32_t weight_idx = 0;

  // Writes each feature into the FFSpec, the decoder config's ff list and feature_specs_, and
  // copies its weights into weights_ from weight_idx onwards. It returns the FFSpec config so a
  // caller can attach an extension.
  auto add = [&](const char* name, const std::vector<float>& weights) {
    morva_mt::FFSpec::FF* ff = spec.mutable_ffspec()->add_ff();
    ff->set_name(name);
    morva_mt::FFSpec::FF::Config* ff_config = ff->add_config();
    ff_config->set_label(label);
    morva_mt::FF entry;
    entry.set_name(name);
    for (float w : weights) {
      ff_config->add_weights(w);
      entry.add_weights(w);
      weights_[weight_idx++] = w;
    }
    *config->add_ff() = entry;
    feature_specs_.push_back(entry);
    return ff_config;
  };
  // This call order fixes the indices that Decode writes into: 0 for identity pairs, 1 for phrase
  // scores.
  add("CDEFAULT", {-100.0f});
  add("PHRASE", {mode.pt_weight});
  if (use_lm) {
    morva_mt::FFSpec::FF::Config* lm_config = add("OFFLINE_LM", mode.lm_weight);
    morva_mt::FFOfflineLmSpec* lm_spec = lm_config->MutableExtension(morva_mt::offline_lm_spec);
    const ApproxMapLM* lm = options_.lm;
    // Stores the LM's address as raw bytes, so the LM must outlive the decoder; options_.lm is not
    // owned.
    lm_spec->set_lm_pointer(std::string(reinterpret_cast<const char*>(&lm), sizeof(lm)));
    lm_spec->set_ngram_order(static_cast<uint32_t>(mode.lm_order));
  }
  if (use_distortion) add("OFFLINE_DISTORTION", {mode.monotone_weight});
  // Confirms that the feature calls filled exactly the slots that num_features_ counted.
  CHECK_EQ(weight_idx, num_features_);

  // Replaces any decoder built for a previous mode.
  decoder_ = std::make_unique<morva_mt::Decoder>(spec);
}

std::vector<LexmoraPiece> LexmoraDecoder::Decode(const std::vector<LexmoraToken>& tokens,
                                                 const LexmoraPhraseTable& table,
                                                 bool identity_only) {
  if (table.empty() || identity_only) return IdentityPieces(tokens);
  // Pieces count source words in 16 bits.
  if (tokens.size() > static_cast<size_t>(std::numeric_limits<int16_t>::max())) {
    return IdentityPieces(tokens);
  }
  VLOG(1) << "Input: " << tokens;
  VLOG(1) << "Phrases: " << PhraseTableText(table);

  std::vector<std::string> texts;
  texts.reserve(tokens.size());
  for (const LexmoraToken& token : tokens) texts.emplace_back(token.text);
  VLOG(1) << texts;
  // Tokens are joined with single blanks, which FillSegmentFromText splits again into chart words.
  const std::string sentence = absl::StrJoin(texts, " ");

  const morva_nlp::Config pair(options_.src_lang, options_.trg_lang);
  morva_mt::PhraseTable input(pair);
  input.text = sentence;
  FillSegmentFromText(sentence, &input.segment, false);
  input.ffs = feature_specs_;

  // Only index 1 is ever set in this vector, so each pair's cost is score times pt_weight; with
  // pt_weight 0.5 a score of -2 gives -1.
  morva_base::HybridVector features(num_features_);
  for (const auto& [source, targets] : table) {
    // The source phrase is split at blanks into words, and input[key] creates the entry on first
    // use.
    morva_mt::SrcPhrase key = absl::StrSplit(source, ' ');
    morva_mt::TrgMap& entry = input[key];
    for (const auto& [target, score] : targets) {
      morva_mt::TrgPhrase phrase;
      phrase.words = absl::StrSplit(target, ' ');
      features[1] = score;
      phrase.features = features;
      entry[phrase] = static_cast<float>(morva_base::HybridVector::Dot(features, weights_));
    }
  }
  // Index 0 alone set to 1 gives identity_score = weights_[0] = -100.
  morva_base::HybridVector identity(num_features_);
  identity[0] = 1.0;
  const float identity_score =
      static_cast<float>(morva_base::HybridVector::Dot(identity, weights_));
  for (const std::string& text : texts) {
    // Only a token whose whole text is a source key in the table gets no identity pair; repeated
    // tokens write the same key and pair again.
    if (table.count(text) > 0) continue;
    morva_mt::TrgPhrase phrase;
    phrase.words = {text};
    phrase.features = identity;
    input[{text}][phrase] = identity_score;
  }
  if (VLOG_IS_ON(1)) {
    for (const auto& [source, targets] : input) {
      VLOG(1) << source;
      for (const auto& [target, score] : targets) VLOG(1) << "   " << target.words;
    }
  }

  morva_mt::Chart chart{morva_mt::ChartSpec()};
  chart.Build(input);
  if (VLOG_IS_ON(1)) VLOG(1) << chart.AsDot(true);

  // The same decoder_ is re-initialised for every sentence, so calls must not overlap.
  decoder_->Init(&chart, nullptr);
  decoder_->Decode();
  const std::vector<morva_mt::PathStep> path = decoder_->BestPath();
  // The loops below skip the first and last step; fewer than two steps leave no translated phrase.
  if (path.size() < 2) {
    LOG(WARNING) << "No complete translation path for a sentence of " << tokens.size()
                 << " tokens; passing it through";
    return IdentityPieces(tokens);
  }

  // Pieces name tokens by a running count of chart words: a token that is
  // empty or holds a blank makes those counts name the wrong tokens.
  size_t covered = 0;
  // Example: tokens "a" and "b c" make three chart words, so covered is 3 against 2 tokens and the
  // sentence passes through.
  for (size_t i = 1; i + 1 < path.size(); ++i) covered += path[i].length;
  if (covered != tokens.size()) {
    LOG(WARNING) << "Translation path covers " << covered << " words of a sentence of "
                 << tokens.size() << " tokens; passing it through";
    return IdentityPieces(tokens);
  }

  // A piece names the source words it translates: where the search jumped,
  // that is not the running sum of the lengths before it.
  std::vector<LexmoraPiece> pieces;
  for (size_t i = 1; i + 1 < path.size(); ++i) {
    pieces.push_back(LexmoraPiece{path[i].start, path[i].length, path[i].text});
  }
  VLOG(1) << "RESULT: " << pieces;
  return pieces;
}

// ---- printers --------------------------------------------------------------------

std::ostream& operator<<(std::ostream& os, const LexmoraModeOptions& mode) {
  // lm_weight values share one line, and lm_order and extra_flag are not printed.
  os << "pt_weight: " << mode.pt_weight << "\n";
  for (float w : mode.lm_weight) os << "lm_weight: " << w << " ";
  os << "monotone_weight: " << mode.monotone_weight << "\n"
     << "jump_width: " << mode.jump_width << "\n"
     << "beamsize_cardinality: " << mode.beamsize_cardinality << "\n"
     << "beamsize_coverage: " << mode.beamsize_coverage << "\n"
     << "preproc_todo: " << mode.preproc_todo << "\n";
  return os;
}

std::ostream& operator<<(std::ostream& os, const LexmoraDecoderOptions& options) {
  os << "src_lang: " << options.src_lang << "\n"
     << "trg_lang: " << options.trg_lang << "\n";
  for (const auto& [mode, mode_options] : options.modes) {
    // Any mode other than CAMERA or TEXT prints as SPEECH.
    os << "Mode: " << (mode == CAMERA ? "CAMERA" : mode == TEXT ? "TEXT" : "SPEECH") << "\n"
       << mode_options;
  }
  return os;
}

std::ostream& operator<<(std::ostream& os, const LexmoraToken& token) {
  return os << "(" << token.index << ", " << token.text << ")";
}

std::ostream& operator<<(std::ostream& os, const LexmoraPiece& piece) {
  return os << piece.start << "," << piece.length << ": " << piece.text;
}

std::ostream& operator<<(std::ostream& os, const std::vector<LexmoraToken>& tokens) {
  gtl::StreamSequence(os, tokens.begin(), tokens.end());
  return os;
}

std::ostream& operator<<(std::ostream& os, const std::vector<LexmoraPiece>& pieces) {
  gtl::StreamSequence(os, pieces.begin(), pieces.end());
  return os;
}

// Entries appear in map order, sorted by source and then by target, with each target's score in
// brackets before it.
std::string PhraseTableText(const LexmoraPhraseTable& table) {
  std::ostringstream os;
  gtl::StreamSequence(os, table.begin(), table.end(), [](std::ostream& out, const auto& entry) {
    out << "(" << entry.first << ", ";
    gtl::StreamSequence(out, entry.second.begin(), entry.second.end(),
                        [](std::ostream& o, const auto& target) {
                          o << "[" << target.second << "] " << target.first;
                        });
    out << ")";
  });
  return os.str();
}

}  // namespace vesk
