#include "translating/native_app/dictionary/mergeddictstate.h"

#include "base/logging.h"
#include "translating/native_app/dictionary/container_validation.h"

namespace translating::native_app::mergeddict {

void MergedDictState::Setup(const std::string& src_lang_code, const std::string& trg_lang_code,
                            bool use_nmt, const std::string& fallback_rules_file,
                            const std::string& nmt_rr_file, const std::string& stt_rr_file) {
  Reset();
  src_lang_code_ = src_lang_code;
  trg_lang_code_ = trg_lang_code;
  use_nmt_ = use_nmt;
  fallback_rules_file_ = fallback_rules_file;
  nmt_rr_file_ = nmt_rr_file;
  stt_rr_file_ = stt_rr_file;
  direction_ = trg_lang_code_ < src_lang_code_ ? 1 : 0;
}

void MergedDictState::Reset() {
  files_.clear();
  segments_.clear();
  src_lang_code_.clear();
  trg_lang_code_.clear();
  direction_ = 0;
  initialized_ = false;
}

void MergedDictState::AddFile(const uint8_t* data, uint32_t size) {
  files_.push_back({data, size});
}

bool MergedDictState::Init() {
  initialized_ = false;
  if (!ValidateContainers(files_, &segments_)) return false;
  LOG(WARNING) << "Dictionary " << src_lang_code_ << "->" << trg_lang_code_
               << ": containers are valid (" << files_.size() << " files, "
               << segments_.size()
               << " segments), but building translation components from them is not "
                  "available in this build";
  return false;
}

bool MergedDictState::SetDecodersMode(int mode) { return true; }

bool MergedDictState::WriteOcrCache(const std::string& lower_code,
                                    const std::string& higher_code, int side,
                                    std::string* content) {
  return false;
}

void MergedDictState::Translate(bool create_decoders, const std::string& source_language,
                                const std::string& target_language, const std::string& text,
                                bool split_sentences, std::string* translation,
                                std::string* transliteration,
                                offline::service::ExecutionInfo* execution_info,
                                std::multimap<std::string, std::string>* lexicon) {
  // Init() never succeeds in this layer, so no loaded dictionary gets here.
  CHECK(initialized_) << "Translate on a dictionary state that is not initialised";
}

}  // namespace translating::native_app::mergeddict
