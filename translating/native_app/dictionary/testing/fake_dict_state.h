// FakeDictState: a DictState for tests of the loader and the translator.
//
// Init() validates the appended files as containers (so the loader's file
// handling is exercised on real bytes) and succeeds when they validate and
// `init_ok` is set. WriteOcrCache() writes a valid container for the pair
// whose single segment carries `ocr_tag`; it fails when `ocr_ok` is unset.
// Translate() answers "<src>><trg>:<text>", sets the configured
// transliteration and lexicon entries when asked, and marks the road NEURAL.
// Every call is counted; the last request's arguments are kept.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_TESTING_FAKE_DICT_STATE_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_TESTING_FAKE_DICT_STATE_H_

#include <map>
#include <string>
#include <vector>

#include "translating/native_app/dictionary/container_format.h"
#include "translating/native_app/dictionary/dict_state.h"

namespace translating::native_app::mergeddict::fixtures {

class FakeDictState : public DictState {
 public:
  // Configuration.
  bool init_ok = true;
  bool ocr_ok = true;
  std::string ocr_tag = "ocr";
  std::string transliteration = "translit";
  std::multimap<std::string, std::string> lexicon;

  // Observations.
  int setup_calls = 0;
  int init_calls = 0;
  int ocr_calls = 0;
  int translate_calls = 0;
  std::vector<int> modes;
  std::vector<DictBuffer> files;
  std::string src_code;
  std::string trg_code;
  std::string last_text;
  bool last_split = false;
  bool last_wanted_transliteration = false;
  bool last_wanted_lexicon = false;

  void Setup(const std::string& src_lang_code, const std::string& trg_lang_code, bool use_nmt,
             const std::string& fallback_rules_file, const std::string& nmt_rr_file,
             const std::string& stt_rr_file) override;
  void AddFile(const uint8_t* data, uint32_t size) override;
  bool Init() override;
  bool SetDecodersMode(int mode) override;
  bool WriteOcrCache(const std::string& lower_code, const std::string& higher_code, int side,
                     std::string* content) override;
  void Translate(bool create_decoders, const std::string& source_language,
                 const std::string& target_language, const std::string& text,
                 bool split_sentences, std::string* translation, std::string* transliteration,
                 offline::service::ExecutionInfo* execution_info,
                 std::multimap<std::string, std::string>* lexicon) override;
};

}  // namespace translating::native_app::mergeddict::fixtures

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_TESTING_FAKE_DICT_STATE_H_
