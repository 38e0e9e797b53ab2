// MergedDictionary: one language-pair dictionary loaded from its files.
//
// Built from a DictSpec (nothing is read at construction). Load() first
// refuses (code 1, one ERROR naming it) a source or target code that is not
// IsWellFormedLanguageCode, as the codes become parts of file names; it reads the
// pair's files whole (names from the normalised codes and the version),
// checks SHA-256 digests named by the DictSpec's checksum map, hands the source
// direction's buffers to the state, generates the source language's OCR
// cache file when it is missing, and retries once after deleting the cache
// files. Before the state is built, the dictionary files must carry one
// build id (build_id.h); files of different builds are refused with code 2.
// A failed load records why (failure(), logged as one ERROR line for code
// 2): the file and the reason, such as two files of different builds or a segment that fails its
// checksum (container_diagnosis.h). Codes: 0 loaded; 1 a required file is
// missing or unreadable (or a generated cache file is missing); 2 a file is
// empty, fails its digest, the files come from different builds, the state
// cannot be built or cannot index its words for the OCR cache; 6
// a cache file cannot be written; 7 a cache file cannot be deleted before
// the retry. Translate() answers status 5
// until a load succeeded. The state views the file buffers, so it is
// declared after them and destroyed before them. Without a state given, the
// dictionary builds a MergedDictState.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_MERGED_DICTIONARY_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_MERGED_DICTIONARY_H_

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "translating/native_app/dictionary/dict_file.h"
#include "translating/native_app/dictionary/dict_state.h"
#include "translating/native_app/dictionary/load_result.h"
#include "translating/offline/service.pb.h"

namespace translating::native_app::mergeddict {

using offline::service::DictSpec;
using offline::service::TranslateRequest;
using offline::service::TranslateResponse;

// Fields 1 to 6 byte-equal (absent equals empty) and the same enable_nmt;
// rule paths and checksums are not compared.
bool DictSpecEquals(const DictSpec& a, const DictSpec& b);

class MergedDictionary {
 public:
  // Names the pair's files from the spec; reads nothing. Without `state` a
  // MergedDictState is built.
  explicit MergedDictionary(const DictSpec& spec, std::unique_ptr<DictState> state = nullptr);
  MergedDictionary(const MergedDictionary&) = delete;
  MergedDictionary& operator=(const MergedDictionary&) = delete;

  // Reads the files and builds the state, retrying once without the caches;
  // a LoadResult code (0 loaded, else 1, 2, 6 or 7; see above).
  int Load();
  // Status NO_DICTIONARY_LOADED (5) until a load succeeded; else TRANSLATED
  // with the translation and what the request asked for.
  TranslateResponse Translate(const TranslateRequest& request, bool create_decoders);

  const DictSpec& spec() const { return spec_; }
  DictState& state() { return *state_; }
  // One record per file kind (DictFileKind order); the unused kind keeps its
  // empty record so that a kind is its index.
  const std::vector<std::unique_ptr<DictFile>>& files() const { return files_; }
  // Whether the last Load() succeeded.
  bool loaded() const { return loaded_; }
  // Why the last Load() failed, in one line naming the file or directory and
  // the reason; empty after a success, and when an exception ended the load.
  const std::string& failure() const { return failure_; }

 private:
  int LoadFiles();
  // Reads one file, recording why it failed.
  int LoadRecord(DictFile* record);
  // Builds the state; when it fails, records which file is at fault and why
  // (container_diagnosis.h) or that the files do not make a dictionary.
  bool InitState(const std::vector<DictFile*>& records);
  // Whether the dictionary files among `records` carry different build ids
  // (build_id.h); if so, records the paths of two that disagree.
  bool FilesOfDifferentBuilds(const std::vector<DictFile*>& records);
  int GenerateOcrCacheFile(const std::string& language, DictFile* record);
  bool BelongsToSource(const DictFile& record) const;

  std::vector<std::unique_ptr<DictFile>> files_;
  std::unique_ptr<DictState> state_;
  std::string lower_code_;
  std::string higher_code_;
  std::string source_code_;
  std::string target_code_;
  DictSpec spec_;
  bool loaded_ = false;
  std::string failure_;
};

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_MERGED_DICTIONARY_H_
