/*
 * Implements the Translator's loads and translations and the noexcept entry points used by the JNI
 * layer. Load and LoadPivot take the recursive mutex, clear loaded_, pivot_ and failure_, and then
 * fill slots through LoadSlot. LoadSlot keeps a dictionary whose spec is equal to the new one;
 * otherwise it builds one with factory_ and loads it, and on a failure code or an exception it
 * empties the slot and records why in failure_. Translate reads the slots under the same lock, and
 * in pivot mode it feeds slot 0's translation as the text of slot 1. InitTranslator and
 * TranslateText wrap these calls so that no exception escapes: failures become a return code, a
 * LoadFailure or a stopped TextTranslation.
 */
#include "translate/native/translate_api.h"

#include <exception>
#include <new>
#include <string>

#include "base/log_escape.h"
#include "base/logging.h"

namespace translating::offline::service {

using native_app::mergeddict::DictSpecEquals;
using native_app::mergeddict::kLoadBadDictionary;
using native_app::mergeddict::kLoadOk;
using native_app::mergeddict::kTextMode;
using native_app::mergeddict::MergedDictionary;

// Rethrows the exception currently being handled in order to inspect its type; with no active
// exception, the bare throw calls std::terminate.
const char* CaughtWhat() noexcept {
  try {
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "an exception that is no std::exception";
  }
}

// Uses the same rethrow; std::bad_alloc and any type derived from it count as running out of
// memory.
bool CaughtOutOfMemory() noexcept {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    return true;
  } catch (...) {
    return false;
  }
}

namespace {

// A reason that cannot be copied for want of memory is left out: the code
// still tells the caller.
void CopyReason(const std::string& reason, std::string* out) noexcept {
  // Assigning a std::string may allocate and throw; clear() does not allocate, so the handler
  // cannot throw in turn.
  try {
    *out = reason;
  } catch (...) {
    out->clear();
  }
}

// Records the exception being handled as the reason of a failed load (call
// inside a catch block); the reason stays empty when it cannot be copied.
void RecordCaught(LoadFailure* failure) noexcept {
  // The exception is classified before the reason string is built, so out_of_memory is right even
  // when building the string throws.
  failure->out_of_memory = CaughtOutOfMemory();
  try {
    failure->reason = std::string("Dictionary load stopped by ") + CaughtWhat();
  } catch (...) {
    failure->reason.clear();
  }
}

// Logs "<before><what the exception says><after>" for the exception being
// handled (call inside a catch block); the line is left out when logging
// itself runs out of memory.
void LogCaught(const char* before, const char* after) noexcept {
  try {
    LOG(ERROR) << before << CaughtWhat() << after;
  } catch (...) {
  }
}

}  // namespace

// The default factory makes each dictionary from its spec alone; the tests pass their own factory
// to inject fake or throwing states.
Translator::Translator()
    : Translator([](const DictSpec& spec) { return std::make_shared<MergedDictionary>(spec); }) {}

Translator::Translator(DictionaryFactory factory) : factory_(std::move(factory)) {}

// Releases the two slots in a fixed order: slot 1 (the second hop) first, then slot 0.
Translator::~Translator() {
  slots_[1].reset();
  slots_[0].reset();
}

int Translator::LoadSlot(const DictSpec& spec, int index) {
  // This is a reference into slots_, so the reset and assignments below change the member itself.
  std::shared_ptr<MergedDictionary>& slot = slots_[index];
  // An equal spec returns kLoadOk at once, leaving the dictionary and failure_ untouched. In the
  // tests, a changed nmt_rr still counts as equal.
  if (slot != nullptr && DictSpecEquals(slot->spec(), spec)) return kLoadOk;
  // This slot's reference is dropped before the factory runs, so a factory that throws leaves the
  // slot empty.
  slot.reset();
  try {
    slot = factory_(spec);
    // Any code other than kLoadOk makes the object unusable, so its failure() text is copied
    // before the object is destroyed.
    const int rc = slot->Load();
    if (rc != kLoadOk) {
      CopyReason(slot->failure(), &failure_.reason);
      slot.reset();
    }
    return rc;
  } catch (...) {
    // A half-loaded dictionary is never kept.
    slot.reset();
    RecordCaught(&failure_);
    // Ties the literal "2" in the log line to the constant; if the constant changes, the build
    // breaks instead of the log lying.
    static_assert(kLoadBadDictionary == 2, "the line names the code");
    LogCaught("Dictionary load stopped by ", "; load code 2");
    return kLoadBadDictionary;
  }
}

// loaded_ is derived only from rc, so after any failure Translate answers NO_DICTIONARY_LOADED.
int Translator::Load(const DictSpec& spec) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // Unloaded until the load succeeds (a throwing load answers 2).
  loaded_ = false;
  pivot_ = false;
  failure_ = LoadFailure();
  const int rc = LoadSlot(spec, 0);
  loaded_ = rc == kLoadOk;
  return rc;
}

int Translator::LoadPivot(const DictSpec& first, const DictSpec& second) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // A failed slot is empty and slot 0 may hold a dictionary of another
  // pair than before, so nothing loaded earlier may be translated with
  // until both slots are loaded.
  loaded_ = false;
  pivot_ = false;
  failure_ = LoadFailure();
  int rc = LoadSlot(first, 0);
  // Slot 1 is tried only when slot 0 loaded. If slot 0 fails, slot 1 keeps whatever it held, but
  // pivot_ and loaded_ stay false, so it is not used.
  if (rc == kLoadOk) rc = LoadSlot(second, 1);
  pivot_ = rc == kLoadOk;
  loaded_ = rc == kLoadOk;
  return rc;
}

TranslateResponse Translator::Translate(const TranslateRequest& request) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (!loaded_) {
    TranslateResponse response;
    response.set_status(NO_DICTIONARY_LOADED);
    return response;
  }
  // Each hop's decoders are set to text mode just before that hop translates.
  slots_[0]->state().SetDecodersMode(kTextMode);
  if (!pivot_) return slots_[0]->Translate(request, false);

  // Only the second hop's output reaches the caller, so the first hop is asked for neither
  // transliteration nor lexicon. Example: "hola" gives "es>en:hola", which the second hop turns
  // into "en>de:es>en:hola".
  TranslateRequest first = request;
  first.set_want_transliteration(false);
  first.set_want_lexicon(false);
  const TranslateResponse intermediate = slots_[0]->Translate(first, false);
  TranslateRequest second = request;
  second.set_want_lexicon(false);
  // The English text from the first hop is the input of the second; the second hop keeps the
  // caller's transliteration wish, but lexicon items are never requested.
  second.set_text(intermediate.translation());
  slots_[1]->state().SetDecodersMode(kTextMode);
  return slots_[1]->Translate(second, false);
}

namespace {

// The version and the cache directory are the same for both hops.
void SetCommonFields(const TranslatorStrings& s, DictSpec* spec) {
  spec->set_version(kDictionaryVersion);
  spec->set_cache_dir(s.cache_dir);
}

// An empty path leaves its field unset rather than set to "", so the has_ accessors report false.
void SetRuleFields(const std::string& fallback, const std::string& nmt_rr,
                   const std::string& stt_rr, DictSpec* spec) {
  if (!fallback.empty()) spec->set_fallback_pbmt(fallback);
  if (!nmt_rr.empty()) spec->set_nmt_rr(nmt_rr);
  if (!stt_rr.empty()) spec->set_stt_rr(stt_rr);
}

}  // namespace

DictSpec DirectSpec(const TranslatorStrings& s) {
  DictSpec spec;
  spec.set_source_language(s.source_language);
  spec.set_target_language(s.target_language);
  SetCommonFields(s, &spec);
  spec.set_dictionary_dir(s.dictionary_dir);
  SetRuleFields(s.fallback_pbmt, s.nmt_rr, s.stt_rr, &spec);
  return spec;
}

// Same as the direct spec, with source → "en": primary directory and primary rule paths.
DictSpec PivotFirstSpec(const TranslatorStrings& s) {
  DictSpec spec = DirectSpec(s);
  spec.set_target_language(kPivotLanguage);
  return spec;
}

// "en" → target, read from the secondary directory with the secondary rule paths; the cache
// directory is shared.
DictSpec PivotSecondSpec(const TranslatorStrings& s) {
  DictSpec spec;
  spec.set_source_language(kPivotLanguage);
  spec.set_target_language(s.target_language);
  SetCommonFields(s, &spec);
  spec.set_dictionary_dir(s.secondary_dictionary_dir);
  SetRuleFields(s.secondary_fallback_pbmt, s.secondary_nmt_rr, s.secondary_stt_rr, &spec);
  return spec;
}

namespace {

void LogFailedInit(int rc, const TranslatorStrings& s) {
  LOG(ERROR) << "Error loading dictionary: " << rc;
  LOG(ERROR) << "dictionary_dir = " << base::EscapeForLog(s.dictionary_dir);
  LOG(ERROR) << "secondary_dictionary_dir = " << base::EscapeForLog(s.secondary_dictionary_dir);
  LOG(ERROR) << "cache_dir = " << base::EscapeForLog(s.cache_dir);
  LOG(ERROR) << "source_language = " << base::EscapeForLog(s.source_language);
  LOG(ERROR) << "target_language = " << base::EscapeForLog(s.target_language);
  LOG(ERROR) << "nmt_rr = " << base::EscapeForLog(s.nmt_rr);
  LOG(ERROR) << "secondary_nmt_rr = " << base::EscapeForLog(s.secondary_nmt_rr);
  LOG(ERROR) << "fallback_pbmt = " << base::EscapeForLog(s.fallback_pbmt);
  LOG(ERROR) << "secondary_fallback_pbmt = " << base::EscapeForLog(s.secondary_fallback_pbmt);
  LOG(ERROR) << "stt_rr = " << base::EscapeForLog(s.stt_rr);
  LOG(ERROR) << "secondary_stt_rr = " << base::EscapeForLog(s.secondary_stt_rr);
}

}  // namespace

// A null failure is redirected to a local so the code below can always write through it.
int InitTranslator(std::unique_ptr<Translator>* cell, const TranslatorStrings& s,
                   LoadFailure* failure) noexcept {
  LoadFailure ignored;
  if (failure == nullptr) failure = &ignored;
  *failure = LoadFailure();
  int rc = kLoadBadDictionary;
  // Assigning the new translator destroys whatever translator the cell held before.
  try {
    *cell = std::make_unique<Translator>();
    // An empty secondary directory selects the direct road. Otherwise the load pivots: for es-de
    // with "/dict2" as the secondary directory, es-en comes from dictionary_dir and en-de from
    // "/dict2".
    rc = s.secondary_dictionary_dir.empty()
             ? (*cell)->Load(DirectSpec(s))
             : (*cell)->LoadPivot(PivotFirstSpec(s), PivotSecondSpec(s));
    if (rc != kLoadOk) {
      // Copied out of the translator before cell->reset() below destroys it.
      failure->out_of_memory = (*cell)->failure().out_of_memory;
      CopyReason((*cell)->failure().reason, &failure->reason);
    }
  } catch (...) {
    // Catches exceptions from make_unique, from building the specs or from LoadPivot's lock, none
    // of which LoadSlot's handler sees.
    RecordCaught(failure);
    LogCaught("Dictionary load stopped by ", "; load code 2");
    rc = kLoadBadDictionary;
  }
  if (rc == kLoadOk) return rc;
  // The cell is never left holding a translator that failed to load.
  cell->reset();
  try {
    LogFailedInit(rc, s);
  } catch (...) {
    // The code still tells the caller; the lines are left out.
  }
  return rc;
}

TextTranslation TranslateText(Translator* translator, const std::string& text) noexcept {
  TextTranslation result;
  if (translator == nullptr) {
    result.status = NO_DICTIONARY_LOADED;
    return result;
  }
  try {
    TranslateRequest request;
    request.set_text(text);
    request.set_split_sentences(true);
    const TranslateResponse response = translator->Translate(request);
    result.status = response.status();
    result.translation = response.translation();
  } catch (...) {
    // Status TRANSLATED with an empty translation, flagged as stopped, tells the caller to return
    // its own text unchanged.
    result.status = TRANSLATED;
    result.translation.clear();
    result.stopped = true;
    result.out_of_memory = CaughtOutOfMemory();
    LogCaught("Translation stopped by ", "; the text is returned unchanged");
  }
  return result;
}

}  // namespace translating::offline::service
