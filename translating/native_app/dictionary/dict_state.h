// DictState: what the dictionary loader and the translator need of a
// dictionary's state, and nothing more. MergedDictionary drives one state
// per dictionary: Setup, AddFile per file, Init, then Translate; nothing is
// called concurrently on one state.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_DICT_STATE_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_DICT_STATE_H_

#include <cstdint>
#include <map>
#include <string>

#include "translating/offline/service.pb.h"

namespace translating::native_app::mergeddict {

// Decoder modes.
enum DecoderMode : int { kCameraMode = 0, kTextMode = 1, kSpeechMode = 2 };

class DictState {
 public:
  virtual ~DictState() = default;

  // Resets the state and records the languages (normalised codes) and the
  // rule-file paths (empty: no such rules).
  virtual void Setup(const std::string& src_lang_code, const std::string& trg_lang_code,
                     bool use_nmt, const std::string& fallback_rules_file,
                     const std::string& nmt_rr_file, const std::string& stt_rr_file) = 0;
  // Appends a view of one loaded file; the caller owns the bytes and keeps
  // them unchanged while the state lives. Any bytes may be given.
  virtual void AddFile(const uint8_t* data, uint32_t size) = 0;
  // Builds the state from every file appended so far (it may run again after
  // more were appended); true only for a state that can translate, false
  // (never a crash) for files it cannot use.
  virtual bool Init() = 0;
  // Switches the decoders to a DecoderMode (the loader sets kTextMode after
  // a load); true when the decoders took the mode.
  virtual bool SetDecodersMode(int mode) = 0;
  // Fills *content with the OCR cache file of `side` (0: the lower code, 1:
  // the higher code) from an initialised state; false when it cannot.
  virtual bool WriteOcrCache(const std::string& lower_code, const std::string& higher_code,
                             int side, std::string* content) = 0;
  // Runs one request on an initialised state; `transliteration`,
  // `execution_info` and `lexicon` may be null when not wanted.
  virtual void Translate(bool create_decoders, const std::string& source_language,
                         const std::string& target_language, const std::string& text,
                         bool split_sentences, std::string* translation,
                         std::string* transliteration,
                         offline::service::ExecutionInfo* execution_info,
                         std::multimap<std::string, std::string>* lexicon) = 0;
};

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_DICT_STATE_H_
