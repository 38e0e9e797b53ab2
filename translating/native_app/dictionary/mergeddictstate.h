// MergedDictState: what a loaded dictionary offers to translation.
//
// This is the interface the dictionary loader uses, with the state's first
// layer: Setup() resets the state and records the languages and rule-file
// paths; AddFile() appends a view of one loaded file (the bytes stay owned
// by the caller and must outlive the state's use of them); Init() validates
// all appended files together as containers and builds the segment table.
// Building the components from the segments (word lists, language models,
// decoders, preprocessing, rule sets) is not part of this layer yet, so
// Init() returns false after a successful validation: a dictionary cannot
// be loaded for translation, and no translation is ever made up.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_MERGEDDICTSTATE_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_MERGEDDICTSTATE_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "translating/native_app/dictionary/container_format.h"
#include "translating/offline/service.pb.h"

namespace translating::native_app::mergeddict {

// Decoder modes.
enum DecoderMode : int { kCameraMode = 0, kTextMode = 1, kSpeechMode = 2 };

class MergedDictState {
 public:
  MergedDictState() = default;
  MergedDictState(const MergedDictState&) = delete;
  MergedDictState& operator=(const MergedDictState&) = delete;

  void Setup(const std::string& src_lang_code, const std::string& trg_lang_code, bool use_nmt,
             const std::string& fallback_rules_file, const std::string& nmt_rr_file,
             const std::string& stt_rr_file);
  void Reset();
  void AddFile(const uint8_t* data, uint32_t size);
  bool HasFiles() const { return !files_.empty(); }

  // Validates and builds from every appended file; may run again after more
  // files were appended. True only for a state that can translate.
  bool Init();

  // Switches every decoder to `mode`; true when all have it.
  bool SetDecodersMode(int mode);

  // Content of the OCR cache file for `side` (0 lower code, 1 higher code);
  // false when the state cannot produce it.
  bool WriteOcrCache(const std::string& lower_code, const std::string& higher_code, int side,
                     std::string* content) const;

  // Translates `text`; only valid after Init() returned true.
  void Translate(bool create_decoders, const std::string& source_language,
                 const std::string& target_language, const std::string& text,
                 bool split_sentences, std::string* translation,
                 std::string* transliteration,
                 offline::service::ExecutionInfo* execution_info,
                 std::multimap<std::string, std::string>* lexicon);

  const std::vector<DictBuffer>& files() const { return files_; }
  const std::vector<SegmentEntry>& segments() const { return segments_; }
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
