// DictState: what the dictionary loader and the translator need of a
// dictionary's state, and nothing more.
//
// Setup() resets the state and records the languages (normalised codes) and
// rule-file paths. AddFile() appends a view of one loaded file; the bytes
// stay owned by the caller and must stay unchanged while the state lives.
// Init() builds the state from every file appended so far (it may run again
// after more files were appended) and is true only for a state that can
// translate. SetDecodersMode() switches the decoders (1 = text).
// WriteOcrCache() produces the content of the OCR cache file of `side`
// (0: lower code, 1: higher code) from an initialised state. Translate()
// runs one request on an initialised state; `transliteration`, `lexicon`
// may be null when not wanted.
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

  virtual void Setup(const std::string& src_lang_code, const std::string& trg_lang_code,
                     bool use_nmt, const std::string& fallback_rules_file,
                     const std::string& nmt_rr_file, const std::string& stt_rr_file) = 0;
  virtual void AddFile(const uint8_t* data, uint32_t size) = 0;
  virtual bool Init() = 0;
  virtual bool SetDecodersMode(int mode) = 0;
  virtual bool WriteOcrCache(const std::string& lower_code, const std::string& higher_code,
                             int side, std::string* content) = 0;
  virtual void Translate(bool create_decoders, const std::string& source_language,
                         const std::string& target_language, const std::string& text,
                         bool split_sentences, std::string* translation,
                         std::string* transliteration,
                         offline::service::ExecutionInfo* execution_info,
                         std::multimap<std::string, std::string>* lexicon) = 0;
};

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_DICT_STATE_H_
