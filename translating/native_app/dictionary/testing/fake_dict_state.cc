/*
 * Implements FakeDictState's DictState overrides: Setup resets the collected files and records the
 * language codes, AddFile collects buffers, Init checks them with the real container validation,
 * WriteOcrCache writes a one-segment container, and Translate echoes its request. Each call bumps
 * a counter or stores its arguments so tests can check how the loader and translator drove it.
 */
#include "translating/native_app/dictionary/testing/fake_dict_state.h"

#include "translating/native_app/dictionary/container_validation.h"
#include "translating/native_app/dictionary/testing/container_writer.h"

namespace translating::native_app::mergeddict::fixtures {

void FakeDictState::Setup(const std::string& src_lang_code, const std::string& trg_lang_code,
                          bool use_nmt, const std::string& fallback_rules_file,
                          const std::string& nmt_rr_file, const std::string& stt_rr_file) {
  // Clearing the files makes each Setup begin a fresh file set; the remaining arguments are not
  // recorded.
  ++setup_calls;
  files.clear();
  src_code = src_lang_code;
  trg_code = trg_lang_code;
}

// Only the pointer and size are kept, so the caller's bytes must stay alive until Init has read
// them.
void FakeDictState::AddFile(const uint8_t* data, uint32_t size) { files.push_back({data, size}); }

bool FakeDictState::Init() {
  ++init_calls;
  std::vector<SegmentEntry> table;
  // Validation runs even when init_ok is false, so badly formed files fail regardless of the flag;
  // the segment table is discarded.
  return ValidateContainers(files, &table) && init_ok;
}

bool FakeDictState::SetDecodersMode(int mode) {
  modes.push_back(mode);
  return true;
}

bool FakeDictState::WriteOcrCache(const std::string& lower_code, const std::string& higher_code,
                                  int side, std::string* content) {
  ++ocr_calls;
  // The call is counted before the flag check, so failed requests show in ocr_calls too.
  if (!ocr_ok) return false;
  ContainerWriter writer(lower_code, higher_code);
  SegmentSpec words;
  // The side offsets the type from kSourceOcrWordsLangA: side 0 uses that type, side 1 the next.
  words.type = kSourceOcrWordsLangA + side;
  words.payload = ocr_tag;
  writer.AddSegment(words);
  *content = writer.Finish();
  return true;
}

void FakeDictState::Translate(bool create_decoders, const std::string& source_language,
                              const std::string& target_language, const std::string& text,
                              bool split_sentences, std::string* translation,
                              std::string* transliteration_out,
                              offline::service::ExecutionInfo* execution_info,
                              std::multimap<std::string, std::string>* lexicon_out) {
  ++translate_calls;
  last_text = text;
  last_split = split_sentences;
  last_wanted_transliteration = transliteration_out != nullptr;
  last_wanted_lexicon = lexicon_out != nullptr;
  *translation = source_language + ">" + target_language + ":" + text;
  if (transliteration_out != nullptr) *transliteration_out = transliteration;
  // Entries are added to the caller's multimap without clearing it, so repeated calls with the
  // same map accumulate entries.
  if (lexicon_out != nullptr) lexicon_out->insert(lexicon.begin(), lexicon.end());
  // execution_info is written without a null check, so callers must pass one.
  execution_info->set_kind(offline::service::NEURAL);
}

}  // namespace translating::native_app::mergeddict::fixtures
