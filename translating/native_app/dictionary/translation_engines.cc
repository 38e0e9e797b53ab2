/*
 * Parses phrase-decoder option blobs and keeps the process-wide engine factories. The registry is
 * allocated on first use and never destroyed, so it outlives static destruction. One mutex guards
 * both registration and the copy handed to callers. Registration merges: only the non-empty
 * factories of the argument replace the ones already held.
 */
#include "translating/native_app/dictionary/translation_engines.h"

#include "absl/strings/numbers.h"
#include "absl/synchronization/mutex.h"
#include "nlp/lexmora/vesk/decoder/decoder_options.pb.h"

namespace translating::native_app::mergeddict {
namespace {

struct Registry {
  absl::Mutex mu;
  TranslationEngines engines;
};

Registry& GetRegistry() {
  static Registry* registry = new Registry;
  return *registry;
}

}  // namespace

bool ParsePhraseDecoderOptions(absl::string_view blob, PhraseDecoderOptions* options) {
  const size_t colon = blob.find(':');
  if (colon == absl::string_view::npos) return false;
  uint64_t count = 0;
  if (!absl::SimpleAtoi(blob.substr(0, colon), &count)) return false;
  const absl::string_view bytes = blob.substr(colon + 1);
  // The count is checked against the bytes after the colon before the narrowing cast; bytes past
  // the count are ignored, so "3:abcde" parses only "abc".
  if (count > bytes.size()) return false;
  vesk::DecoderOptions proto;
  if (!proto.ParseFromArray(bytes.data(), static_cast<int>(count))) return false;
  // The result is built in a local copy and moved into *options only after every step has passed,
  // so a failed parse leaves *options untouched.
  PhraseDecoderOptions parsed;
  parsed.src_lang = proto.src_lang();
  parsed.trg_lang = proto.trg_lang();
  for (const vesk::DecoderModeOptions& m : proto.mode_options()) {
    // operator[] creates the mode on first sight; a mode repeated in the proto overwrites the
    // fields set by the earlier one.
    PhraseModeOptions& mode = parsed.modes[m.mode()];
    mode.pt_weight = m.pt_weight();
    mode.lm_weight.assign(m.lm_weight().begin(), m.lm_weight().end());
    mode.monotone_weight = m.monotone_weight();
    mode.lm_order = m.lm_order();
    mode.jump_width = static_cast<int32_t>(m.jump_width());
    mode.beamsize_cardinality = static_cast<int32_t>(m.beamsize_cardinality());
    mode.beamsize_coverage = static_cast<int32_t>(m.beamsize_coverage());
    mode.preproc_todo = m.preproc_todo();
    mode.extra_flag = m.extra_flag();
  }
  *options = std::move(parsed);
  return true;
}

void RegisterTranslationEngines(const TranslationEngines& engines) {
  Registry& registry = GetRegistry();
  absl::MutexLock lock(&registry.mu);
  if (engines.phrase_options_parser) {
    registry.engines.phrase_options_parser = engines.phrase_options_parser;
  }
  if (engines.phrase_decoder) registry.engines.phrase_decoder = engines.phrase_decoder;
  if (engines.nmt_decoder) registry.engines.nmt_decoder = engines.nmt_decoder;
}

TranslationEngines RegisteredTranslationEngines() {
  Registry& registry = GetRegistry();
  absl::MutexLock lock(&registry.mu);
  // A copy is returned under the lock, so callers can run the factories without holding it.
  return registry.engines;
}

}  // namespace translating::native_app::mergeddict
