// The translation API behind the JNI entry points.
//
// Translator: one or two merged dictionaries (direct, or pivoting through
// "en") behind a recursive mutex that every load and translation holds for
// its whole duration. Load/LoadPivot return 0 or the dictionary's failure
// code (1, 2, 6, 7); an exception during a load (such as std::bad_alloc)
// drops the half-loaded dictionary and answers 2. Translate answers status 5
// until a load succeeded and after a failed one; an exception it lets out
// leaves the translator as it was, ready for the next request.
// A slot whose dictionary has equal DictSpec settings (DictSpecEquals) is
// kept without reloading. Destruction releases slot 1, then slot 0, and
// takes no lock: no call may be running on the translator.
//
// Why a load failed (failure()): out_of_memory when a std::bad_alloc ended
// it, and the reason in one line: the dictionary's own
// (MergedDictionary::failure()) or the message of the exception.
//
// InitTranslator builds the DictSpec messages from the eleven strings of the
// Java caller, stores a new translator in *cell and loads it; on failure it
// logs the code and the strings (twelve ERROR lines), fills *failure (when
// given), destroys the translator, clears the cell and returns the code (2
// for an exception).
#ifndef TRANSLATE_NATIVE_TRANSLATE_API_H_
#define TRANSLATE_NATIVE_TRANSLATE_API_H_

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "translating/native_app/dictionary/merged_dictionary.h"
#include "translating/offline/service.pb.h"

namespace translating::offline::service {

inline constexpr char kDictionaryVersion[] = "25";
inline constexpr char kPivotLanguage[] = "en";

struct LoadFailure {
  bool out_of_memory = false;
  std::string reason;
};

class Translator {
 public:
  // Makes the dictionary for a DictSpec (not yet loaded).
  using DictionaryFactory = std::function<std::shared_ptr<native_app::mergeddict::MergedDictionary>(
      const DictSpec&)>;

  // Dictionaries are MergedDictionary objects made with std::make_shared.
  Translator();
  explicit Translator(DictionaryFactory factory);
  ~Translator();
  Translator(const Translator&) = delete;
  Translator& operator=(const Translator&) = delete;

  int Load(const DictSpec& spec);
  int LoadPivot(const DictSpec& first, const DictSpec& second);
  TranslateResponse Translate(const TranslateRequest& request);

  bool loaded() const { return loaded_; }
  bool pivot() const { return pivot_; }
  // Why the last load failed; cleared by every load.
  const LoadFailure& failure() const { return failure_; }

 private:
  // Called with mutex_ held.
  int LoadSlot(const DictSpec& spec, int index);

  DictionaryFactory factory_;
  std::recursive_mutex mutex_;
  std::shared_ptr<native_app::mergeddict::MergedDictionary> slots_[2];
  bool pivot_ = false;
  bool loaded_ = false;
  LoadFailure failure_;
};

// The eleven strings of the Java caller, converted (null optional ones are
// empty).
struct TranslatorStrings {
  std::string source_language;
  std::string target_language;
  std::string dictionary_dir;
  std::string secondary_dictionary_dir;
  std::string nmt_rr;
  std::string secondary_nmt_rr;
  std::string fallback_pbmt;
  std::string secondary_fallback_pbmt;
  std::string stt_rr;
  std::string secondary_stt_rr;
  std::string cache_dir;
};

// The DictSpec messages InitTranslator loads: one, or two when the secondary
// dictionary directory is not empty.
DictSpec DirectSpec(const TranslatorStrings& s);
DictSpec PivotFirstSpec(const TranslatorStrings& s);
DictSpec PivotSecondSpec(const TranslatorStrings& s);

int InitTranslator(std::unique_ptr<Translator>* cell, const TranslatorStrings& strings,
                   LoadFailure* failure = nullptr) noexcept;

// Result of TranslateText: the response's status and translation. `stopped`
// is set, with status 1 and an empty translation, when an exception stopped
// the translation (`out_of_memory` too when it was std::bad_alloc): the
// caller answers with its text unchanged, which needs no further memory.
struct TextTranslation {
  int status = 0;
  std::string translation;
  bool stopped = false;
  bool out_of_memory = false;
};

// Translates `text` with sentence splitting; a null translator answers 5.
// Throws nothing.
TextTranslation TranslateText(Translator* translator, const std::string& text) noexcept;

// The message of the exception being handled, and whether it is a
// std::bad_alloc (call inside a catch block).
const char* CaughtWhat() noexcept;
bool CaughtOutOfMemory() noexcept;

}  // namespace translating::offline::service

#endif  // TRANSLATE_NATIVE_TRANSLATE_API_H_
