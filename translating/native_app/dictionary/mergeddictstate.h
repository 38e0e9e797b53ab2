// MergedDictState: the dictionary state's first layer.
//
// Implements DictState: it keeps the views of the appended files and
// validates them together as containers in Init(), building the segment
// table. Building the translation components from the segments (word lists,
// language models, decoders, preprocessing, rule sets) is not part of this
// layer yet, so Init() returns false after a successful validation and a
// dictionary is never loaded for translation; no translation is made up.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_MERGEDDICTSTATE_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_MERGEDDICTSTATE_H_

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "translating/native_app/dictionary/container_format.h"
#include "translating/native_app/dictionary/dict_state.h"

namespace translating::native_app::mergeddict {

class MergedDictState : public DictState {
 public:
  MergedDictState() = default;
  MergedDictState(const MergedDictState&) = delete;
  MergedDictState& operator=(const MergedDictState&) = delete;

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

  // Forgets the files, the segment table and the languages.
  void Reset();
  bool HasFiles() const { return !files_.empty(); }
  const std::vector<DictBuffer>& files() const { return files_; }
  const std::vector<SegmentEntry>& segments() const { return segments_; }
  // 1 when the target code sorts before the source code, else 0: the side
  // bit of source-side segment types.
  int direction() const { return direction_; }

 private:
  std::vector<DictBuffer> files_;
  std::vector<SegmentEntry> segments_;
  std::string src_lang_code_;
  std::string trg_lang_code_;
  std::string fallback_rules_file_;
  std::string nmt_rr_file_;
  std::string stt_rr_file_;
  int direction_ = 0;
  bool use_nmt_ = true;
  bool initialized_ = false;
};

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_MERGEDDICTSTATE_H_
