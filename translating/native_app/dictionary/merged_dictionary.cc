/*
 * Loads one language pair's dictionary and answers translations from it. The constructor derives
 * every file path from the normalised codes, while reading is left to Load. Load calls LoadFiles,
 * and after a failure it deletes both OCR cache files, clears every record and calls LoadFiles
 * once more. LoadFiles reads the existing files of the source direction and refuses mixed build
 * ids. It then builds the state from those buffers, generates and loads the missing source-side
 * cache, and initialises the state again with it. failure_ holds the one-line reason of the last
 * failure, and Translate groups the state's lexicon pairs by label.
 */
#include "translating/native_app/dictionary/merged_dictionary.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <map>

#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "base/file/file_helpers.h"
#include "base/log_escape.h"
#include "base/logging.h"
#include "translating/native_app/dictionary/build_id.h"
#include "translating/native_app/dictionary/container_diagnosis.h"
#include "translating/native_app/dictionary/language_codes.h"
#include "translating/native_app/dictionary/mergeddictstate.h"

namespace translating::native_app::mergeddict {

// The checksum map and the rule-file paths are left out, so specs differing only there compare
// equal.
bool DictSpecEquals(const DictSpec& a, const DictSpec& b) {
  return a.source_language() == b.source_language() &&
         a.target_language() == b.target_language() && a.version() == b.version() &&
         a.dictionary_dir() == b.dictionary_dir() && a.cache_dir() == b.cache_dir() &&
         a.spare_string() == b.spare_string() && a.enable_nmt() == b.enable_nmt();
}

MergedDictionary::MergedDictionary(const DictSpec& spec, std::unique_ptr<DictState> state)
    : state_(state != nullptr ? std::move(state) : std::make_unique<MergedDictState>()) {
  // CopyFrom, not the message's copy constructor: that one loses the fields
  // it has copied when a later allocation fails.
  spec_.CopyFrom(spec);
  // Normalised codes such as "zh" for "zh-Hant" name the files. Translate still passes the spec's
  // own codes to the state.
  source_code_ = NormalizeLanguageCode(spec.source_language());
  target_code_ = NormalizeLanguageCode(spec.target_language());
  // Ordering by string comparison makes both directions of a pair share file names: es->en and
  // en->es both give lower "en" and higher "es".
  lower_code_ = std::min(source_code_, target_code_);
  higher_code_ = std::max(source_code_, target_code_);
  // A code that is no language tag names no file: Load() refuses it.
  const bool codes_ok = IsWellFormedLanguageCode(spec.source_language()) &&
                        IsWellFormedLanguageCode(spec.target_language());
  // Records are made for every kind, even when the codes are refused, so a kind always equals its
  // index in files_. A refused code or the unused kind leaves the path empty, and LoadFiles skips
  // such records.
  for (int kind = 0; kind < kNumDictFileKinds; ++kind) {
    auto record = std::make_unique<DictFile>();
    record->kind = kind;
    if (kind != kUnusedFile && codes_ok) {
      const std::string name =
          DictFileName(kind, lower_code_, higher_code_, source_code_, spec.version());
      // Only the two OCR caches live in cache_dir; all other files live in dictionary_dir.
      const bool in_cache = kind == kOcrCacheLowerFile || kind == kOcrCacheHigherFile;
      record->path = JoinPath(in_cache ? spec.cache_dir() : spec.dictionary_dir(), name);
      // The map is keyed by the bare file name, so a key holding a full path never matches.
      auto it = spec.file_checksum_map().find(name);
      if (it != spec.file_checksum_map().end()) record->expected_sha256 = it->second;
    }
    files_.push_back(std::move(record));
  }
}

namespace {

// A view of a loaded file's bytes.
DictBuffer BufferOf(const DictFile& record) {
  // The view points into record.data and stays valid only while that string is unchanged.
  return {reinterpret_cast<const uint8_t*>(record.data.data()),
          static_cast<uint32_t>(record.data.size())};
}

}  // namespace

bool MergedDictionary::BelongsToSource(const DictFile& record) const {
  return record.BelongsToSource(lower_code_, higher_code_, source_code_, target_code_);
}

bool MergedDictionary::InitState(const std::vector<DictFile*>& records) {
  for (DictFile* record : records) {
    // The other direction's files and unread records are not handed over. Init runs once, after
    // all AddFile calls.
    if (!BelongsToSource(*record) || record->IsEmpty()) continue;
    const DictBuffer buffer = BufferOf(*record);
    state_->AddFile(buffer.data, buffer.size);
  }
  if (state_->Init()) return true;
  // Only now, on the failure path, are the files examined again for the
  // reason: every file the state holds, in the order it was handed them (the
  // dictionary files, then the OCR cache files, as in files_).
  std::vector<const DictFile*> held;
  std::vector<DictBuffer> buffers;
  // The list is rebuilt from files_ rather than from `records`. On the second InitState the state
  // holds the earlier files too, and finding->file indexes every held buffer in handing order.
  for (const auto& record : files_) {
    if (!BelongsToSource(*record) || record->IsEmpty()) continue;
    held.push_back(record.get());
    buffers.push_back(BufferOf(*record));
  }
  if (const auto finding = DiagnoseContainers(buffers)) {
    failure_ = absl::StrCat("Dictionary file ", base::EscapeForLog(held[finding->file]->path),
                            " ", finding->reason);
  } else {
    // The rule-file remark is added only when one of the three rule paths is set.
    failure_ = absl::StrCat(
        "The dictionary files in ", base::EscapeForLog(spec_.dictionary_dir()),
        " pass their checks but could not be built into a dictionary",
        spec_.fallback_pbmt().empty() && spec_.nmt_rr().empty() && spec_.stt_rr().empty()
            ? ""
            : " with the rule files given",
        " (files of different builds of build_dictionary, or of another version of it)");
  }
  return false;
}

int MergedDictionary::GenerateOcrCacheFile(const std::string& language, DictFile* record) {
  // Side 0 is the lower code's cache and side 1 the higher's. For es->en the source "es" is the
  // higher code, so side is 1.
  const int side = language != lower_code_ ? 1 : 0;
  std::string content;
  // A state that cannot index its words is a bad dictionary, not a cache
  // problem.
  if (!state_->WriteOcrCache(lower_code_, higher_code_, side, &content)) {
    failure_ = absl::StrCat("The words of the dictionary in ",
                            base::EscapeForLog(spec_.dictionary_dir()),
                            " cannot be indexed for the OCR cache file ",
                            base::EscapeForLog(record->path));
    return kLoadBadDictionary;
  }
  // Written under a private name and renamed into place, so a dictionary
  // loading the same pair never reads a half-written file.
  static std::atomic<int> counter{0};
  // The pid and the shared counter keep temporary names distinct across processes and across
  // threads of one process.
  const std::string temp =
      absl::StrCat(record->path, ".tmp.", getpid(), ".", counter.fetch_add(1));
  // rename replaces an existing target in one step. The temporary file is removed after either
  // failure; after a failed write it may not exist.
  if (!file::WriteFile(temp, content.data(), content.size()) ||
      rename(temp.c_str(), record->path.c_str()) != 0) {
    failure_ = absl::StrCat("Cannot write the OCR cache file ", base::EscapeForLog(record->path));
    file::RemoveFile(temp);
    return kLoadCacheWriteFailed;
  }
  return kLoadOk;
}

bool MergedDictionary::FilesOfDifferentBuilds(const std::vector<DictFile*>& records) {
  std::vector<DictBuffer> buffers;
  std::vector<const DictFile*> read;
  for (const DictFile* record : records) {
    // Only non-empty dictionary files take part; OCR caches and unread records are skipped. The
    // indices in `mixed` refer to `read`, not to `records`.
    if (record->IsOcrCache() || record->IsEmpty()) continue;
    buffers.push_back(BufferOf(*record));
    read.push_back(record);
  }
  const auto mixed = FindMixedBuilds(buffers);
  if (!mixed.has_value()) return false;
  failure_ = absl::StrCat("Dictionary files ", base::EscapeForLog(read[mixed->first]->path),
                          " and ", base::EscapeForLog(read[mixed->second]->path),
                          " come from different builds of the dictionary; rebuild it");
  return true;
}

int MergedDictionary::LoadRecord(DictFile* record) {
  // The code from DictFile::Load is returned unchanged. Only the message is chosen here: code 1
  // reads as unreadable, and any other failure as empty or digest mismatch.
  const int rc = record->Load();
  if (rc == kLoadMissingFile) {
    failure_ = absl::StrCat("Cannot read ", base::EscapeForLog(record->path));
  } else if (rc != kLoadOk) {
    failure_ = absl::StrCat("Dictionary file ", base::EscapeForLog(record->path),
                            record->IsEmpty() ? " is empty" : " does not match its expected digest");
  }
  return rc;
}

int MergedDictionary::LoadFiles() {
  // Setup runs on every attempt, before any file is added to the state.
  failure_.clear();
  state_->Setup(source_code_, target_code_, spec_.enable_nmt(), spec_.fallback_pbmt(),
               spec_.nmt_rr(), spec_.stt_rr());
  std::vector<DictFile*> keep;
  std::vector<DictFile*> generate;
  for (const auto& owned : files_) {
    DictFile* record = owned.get();
    // A record that already holds bytes is kept without being read again. Load clears all records
    // before its retry so that they are re-read.
    if (!record->IsEmpty()) {
      keep.push_back(record);
    } else if (record->path.empty()) {
      continue;
    } else if (record->Exists()) {
      // An existing file of the other direction is kept unread. Being empty, it is then skipped by
      // FilesOfDifferentBuilds and InitState.
      if (BelongsToSource(*record)) {
        const int rc = LoadRecord(record);
        if (rc != kLoadOk) return rc;
      }
      keep.push_back(record);
    } else if (record->IsOcrCache()) {
      generate.push_back(record);
    } else {
      failure_ = absl::StrCat("Dictionary file ", base::EscapeForLog(record->path), " is missing");
      return kLoadMissingFile;
    }
  }
  // This runs before InitState, so files of mixed builds never reach the state.
  if (FilesOfDifferentBuilds(keep)) {
    loaded_ = false;
    return kLoadBadDictionary;
  }
  if (!InitState(keep)) {
    loaded_ = false;
    return kLoadBadDictionary;
  }
  std::vector<DictFile*> generated;
  for (DictFile* record : generate) {
    // Only the source language's missing cache is generated; a missing cache of the other side
    // stays missing.
    if (!BelongsToSource(*record)) continue;
    const std::string& language =
        record->kind == kOcrCacheLowerFile ? lower_code_ : higher_code_;
    const int write_rc = GenerateOcrCacheFile(language, record);
    if (write_rc != kLoadOk) return write_rc;
    // Write and rename can succeed without the file being readable at that path, so existence is
    // checked again.
    if (!record->Exists()) {
      failure_ = absl::StrCat("The OCR cache file ", base::EscapeForLog(record->path),
                              " is missing after it was written");
      return kLoadMissingFile;
    }
    const int rc = LoadRecord(record);
    if (rc != kLoadOk) return rc;
    generated.push_back(record);
  }
  // The state already holds the first files, so only the generated caches are added before the
  // second Init.
  if (!generated.empty() && !InitState(generated)) {
    loaded_ = false;
    return kLoadBadDictionary;
  }
  loaded_ = true;
  // The decoder mode is set only after both builds succeeded.
  state_->SetDecodersMode(kTextMode);
  return kLoadOk;
}

int MergedDictionary::Load() {
  // The codes become parts of file names: nothing else may reach a path.
  for (const std::string& code : {spec_.source_language(), spec_.target_language()}) {
    // The constructor already left the paths empty for such codes. This check turns them into code
    // 1 with a message, so nothing is opened, written or deleted.
    if (!IsWellFormedLanguageCode(code)) {
      failure_ = absl::StrCat("Language code \"", base::EscapeForLog(code),
                              "\" is not a language tag of letters, digits and hyphens (at most ",
                              kMaxLanguageCodeLength, " characters)");
      LOG(ERROR) << failure_;
      loaded_ = false;
      return kLoadMissingFile;
    }
  }
  if (LoadFiles() == kLoadOk) return kLoadOk;
  int remove_rc = kLoadOk;
  // Both sides' caches are deleted, including those of the other direction. Only the first failed
  // deletion sets the code and message, but the loop still tries the rest.
  for (const auto& record : files_) {
    if (!record->IsOcrCache() || record->path.empty()) continue;
    const int rc = record->Remove();
    if (rc != kLoadOk && remove_rc == kLoadOk) {
      remove_rc = rc;
      failure_ = absl::StrCat("Cannot delete the stale OCR cache file ",
                              base::EscapeForLog(record->path));
    }
  }
  if (remove_rc != kLoadOk) {
    LOG(ERROR) << failure_;
    return remove_rc;
  }
  loaded_ = false;
  // Clearing every record makes LoadFiles read each file again. state_ itself is not replaced, and
  // Setup runs on it again.
  for (const auto& record : files_) record->Clear();
  const int rc = LoadFiles();
  // Missing files are left to the caller, which lists them.
  if (rc == kLoadBadDictionary && !failure_.empty()) LOG(ERROR) << failure_;
  return rc;
}

TranslateResponse MergedDictionary::Translate(const TranslateRequest& request,
                                              bool create_decoders) {
  TranslateResponse response;
  // Without a load, only the status is set.
  if (!loaded_) {
    response.set_status(offline::service::NO_DICTIONARY_LOADED);
    return response;
  }
  std::shared_ptr<std::string> transliteration;
  // Outputs the request did not ask for reach the state as null pointers.
  if (request.want_transliteration()) transliteration = std::make_shared<std::string>();
  std::shared_ptr<std::multimap<std::string, std::string>> lexicon;
  if (request.want_lexicon()) {
    lexicon = std::make_shared<std::multimap<std::string, std::string>>();
  }
  std::string translation;
  state_->Translate(create_decoders, spec_.source_language(), spec_.target_language(),
                   request.text(), request.split_sentences(), &translation,
                   transliteration.get(), response.mutable_execution_info(), lexicon.get());
  response.set_translation(translation);
  // A transliteration containing "-IDENTITY-" anywhere is dropped. An empty one is still set.
  if (transliteration && !absl::StrContains(*transliteration, "-IDENTITY-")) {
    response.set_transliteration(*transliteration);
  }
  if (lexicon) {
    // std::map orders labels ascending, with "" first. A multimap keeps equal keys in insertion
    // order, so the texts under one label keep the state's order, duplicates included.
    std::map<std::string, std::vector<std::string>> grouped;
    for (const auto& [label, text] : *lexicon) grouped[label].push_back(text);
    for (const auto& [label, texts] : grouped) {
      // An empty lexicon adds no items.
      auto* item = response.mutable_lexicon_items()->add_items();
      item->set_label(label);
      for (const std::string& text : texts) item->add_translations(text);
    }
  }
  response.set_status(offline::service::TRANSLATED);
  return response;
}

}  // namespace translating::native_app::mergeddict
