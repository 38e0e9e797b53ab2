// Caller text in: a translation (any bytes) and its source sentence through
// the selector for a target language; the text must never reach a fatal
// check (the token-count invariant included) or read outside its buffers.
#include <cstddef>
#include <cstdint>

#include "i18n/languages/language_enum.h"
#include "nlp/postproc/legacy/polynesian_postprocessing.h"
#include "nlp/postproc/legacy/postprocessor_selector.h"
#include "nlp/postproc/legacy/testing/postproc_fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  nlp::legacy_postproc::fixtures::PostprocFuzzInput input;
  if (!DecodePostprocFuzzInput(data, size, &input)) return 0;
  // Language 26 has no component by design.
  if (input.language == i18n::languages::UNKNOWN_LANGUAGE) return 0;
  PreprocText text;
  nlp::PostprocessorSelector::GetInstance()->Postprocess(
      input.language, input.translation, input.source, input.skip_capitalization,
      input.title_case, &text);
  text.ToString();
  if (input.polynesian) {
    static nlp::PolynesianPostprocessor* const hawaiian = [] {
      auto* component = new nlp::PolynesianPostprocessor;
      component->Init("language=HAWAIIAN");
      return component;
    }();
    nlp::PostprocOptions options;
    options.language = i18n::languages::HAWAIIAN;
    options.source_sentence = input.source;
    text.FromString(input.translation);
    hawaiian->Postprocess(options, &text);
    text.ToString();
  }
  return 0;
}
