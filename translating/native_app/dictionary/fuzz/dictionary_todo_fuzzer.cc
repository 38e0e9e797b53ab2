// Fuzz entry point: a preprocessing todo list read from a dictionary. The
// input is the todo (up to the first newline) and a text; the todo becomes
// the text mode's list in the decoder-options segment of the English-to-
// Spanish demo dictionary (the builder's own payload), the dictionary state
// is built from the files with the library's engines and components, and,
// when it initialises, translates the text with every answer asked for.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "absl/strings/string_view.h"
#include "i18n/languages/internal/languages.h"
#include "tools/dict_builder/dictionary_builder.h"
#include "translating/native_app/dictionary/container_format.h"
#include "translating/native_app/dictionary/mergeddictstate.h"
#include "translating/native_app/dictionary/testing/demo_dictionaries.h"
#include "translating/native_app/dictionary/testing/state_dictionary.h"

namespace mergeddict = translating::native_app::mergeddict;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const absl::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t newline = input.find('\n');
  const std::string todo(input.substr(0, newline));
  const std::string text(newline == absl::string_view::npos ? "" : input.substr(newline + 1));

  // Made once: it builds a language model.
  static const mergeddict::fixtures::StateDictionaryOptions* const demo =
      new mergeddict::fixtures::StateDictionaryOptions(
          mergeddict::fixtures::PhraseDemoDictionary());
  mergeddict::fixtures::StateDictionaryOptions options = *demo;
  for (mergeddict::fixtures::ExtraSegment& extra : options.extra) {
    if (extra.spec.type == mergeddict::kSegDecoderOptionsLangA) {
      extra.spec.payload = translating::dict_builder::DecoderOptionsPayload(
          i18n::languages::ENGLISH, i18n::languages::SPANISH, 2, todo);
    }
  }
  const mergeddict::fixtures::StateDictionary dict =
      mergeddict::fixtures::BuildStateDictionary(options);

  mergeddict::MergedDictState state;
  state.Setup("en", "es", false, "", "", "");
  for (const std::string* file : {&dict.both, &dict.from, &dict.update}) {
    state.AddFile(reinterpret_cast<const uint8_t*>(file->data()),
                  static_cast<uint32_t>(file->size()));
  }
  if (!state.Init()) return 0;
  state.SetDecodersMode(mergeddict::kTextMode);
  std::string translation, transliteration;
  translating::offline::service::ExecutionInfo info;
  std::multimap<std::string, std::string> lexicon;
  state.Translate(false, "en", "es", text, true, &translation, &transliteration, &info, &lexicon);
  return 0;
}
