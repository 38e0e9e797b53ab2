/*
 * Builds a ready-to-translate dictionary state from container files held in memory. Setup records
 * the language pair, the NMT flag and the rule file paths, and it resets everything; AddFile then
 * registers buffers, and Init does the rest. Init validates the containers into segments, and
 * Dispatch picks each segment by its type and by whether its side matches the translation
 * direction, keeping pointers into segment bytes. From those blocks Init builds the language
 * models, the decoder options, a preprocessor spec string, the phrase decoders, an optional neural
 * decoder and optional rule sets. The state is marked initialized only when every step and the
 * completeness check pass.
 */
#include "translating/native_app/dictionary/mergeddictstate.h"

#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <cstring>

#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/numbers.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "base/file/file_helpers.h"
#include "base/log_escape.h"
#include "base/logging.h"
#include "i18n/languages/internal/languages.h"
#include "nlp/preproc/internal/extended_preprocessor.h"
#include "nlp/preproc/internal/loggable_text.h"
#include "nlp/prodlm/internal/offline_lm_approx_map.h"
#include "translating/native_app/dictionary/chinese_script.h"
#include "translating/native_app/dictionary/container_validation.h"
#include "translating/native_app/dictionary/language_codes.h"
#include "translating/native_app/dictionary/ocr_cache.h"
#include "translating/native_app/dictionary/segment_fields.h"
#include "translating/offline/rapid_response/fallback_to_pb.h"
#include "translating/offline/rapid_response/nmt_rapid_response.h"
#include "translating/offline/rapid_response/stt_rapid_response.h"

namespace translating::native_app::mergeddict {

// Comma-separated preprocessing stages, each written as Type/name followed by colon-separated
// options. BuildPreprocessorSpec appends more stages after it, so the string keeps its trailing
// comma.
const char kBasePreprocessorSpec[] =
    "PreprocUniversalPreprocessing/upp:use_offline_settings=true,"
    "PreprocUniversalPreprocessing/upp_noseg:upp_todo=\"left:finalpunct:emoticons:right:"
    "punctseq:symboldquot:symbolbrack:units:num:symbolsep:symbolmisc:symbolcons:"
    "contractions_light:dates\","
    "PreprocUniversalPreprocessing/upp_charseg:upp_todo=\"char_segment:left:finalpunct:"
    "emoticons:right:punctseq:symboldquot:symbolbrack:units:num:symbolsep:symbolmisc:"
    "symbolcons:contractions_light:dates\","
    "PreprocB2A/b2a,"
    "PreprocLowercaser/lc:activate_languages=,"
    "PreprocAddPeriod/add_period30:max_sent_len=30:use_wpm_tokens=true:mode=annotate,"
    "PreprocAddPeriod/add_period150:max_sent_len=150:use_wpm_tokens=true:mode=annotate,";

namespace {

// Start of the data read by SizedBlock; its u64 size field fills the eight bytes just before it.
constexpr uint32_t kSizedDataOffset = 40;
// Upper bound in bytes for a rule file, checked both before and after reading.
constexpr uint64_t kMaxRuleFileSize = 1000000000;

// Packs the major and minor bytes as major * 256 + minor, so major 1, minor 1 gives 257.
uint16_t SegmentVersion(const SegmentEntry& seg) {
  return static_cast<uint16_t>(seg.segment[kSegmentMajorOffset] * 256 +
                               seg.segment[kSegmentMinorOffset]);
}

// Data at offset 40 with its u64 size at 32; false when the size claims
// more than the segment holds.
bool SizedBlock(const SegmentEntry& seg, ModelBlock* block) {
  if (seg.length < kSizedDataOffset) return false;
  uint64_t size = 0;
  // Little-endian read, with byte 32 least significant. For example, byte 32 = 0x10 and the rest
  // zero give size 16, which needs a segment of at least 56 bytes.
  for (int i = 7; i >= 0; --i) size = (size << 8) | seg.segment[32 + i];
  // Subtracting 40 cannot wrap here, because the check above ensures the length is at least 40.
  if (size > seg.length - kSizedDataOffset) return false;
  block->data = seg.segment + kSizedDataOffset;
  block->size = size;
  return true;
}

// Applied to block start addresses only; a misaligned LM or reorder model makes loading fail.
bool Aligned8(const uint8_t* p) { return reinterpret_cast<uintptr_t>(p) % 8 == 0; }

void AppendBinData(absl::string_view prefix, const uint8_t* data, uint64_t size,
                   std::string* spec) {
  // Only the low 32 bits of a size travel into the text.
  const uint32_t count = static_cast<uint32_t>(size);
  // Produces prefix#BINDATA#<count>:<raw bytes>, followed by a comma.
  absl::StrAppend(spec, prefix, "#BINDATA#", count, ":");
  spec->append(reinterpret_cast<const char*>(data), count);
  spec->append(",");
}

}  // namespace

// Embeds the splitter model bytes in the spec under the decomp_src decompounder stage.
void AppendDecompounderSpec(const uint8_t* model, uint64_t size, std::string* spec) {
  AppendBinData("PreprocDecompounder/decomp_src:model_spec=", model, size, spec);
}

// Example: "upp:lc" becomes "upp_noseg:lc". Only steps exactly equal to upp change, so
// "upp_charseg" stays as it is.
std::string RewriteUppTodo(const std::string& todo) {
  std::vector<std::string> steps = absl::StrSplit(todo, ':');
  for (std::string& step : steps) {
    if (step == "upp") step = "upp_noseg";
  }
  return absl::StrJoin(steps, ":");
}

// Only options version 256 (major 1, minor 0) gets the rewrite; every other version keeps its
// steps as stored.
std::string TodoOfOptionsVersion(const std::string& todo, uint16_t options_version) {
  return options_version == 256 ? RewriteUppTodo(todo) : todo;
}

// Without a pool there is one decoder. Otherwise the cap is max_decoders, or kNumPhraseDecoders
// when decoders are not created and max_decoders is at least 5. For example, max_decoders 8,
// create_decoders false and n 2 give 2. A result below 1 stops the process through CHECK.
int DecoderWorkerOption::NumDecoders(int n) const {
  if (pool == nullptr) return 1;
  int cap = max_decoders;
  if (!create_decoders && max_decoders >= 5) cap = kNumPhraseDecoders;
  const int final_num_decoders = std::min(cap, n);
  CHECK_GE(final_num_decoders, 1);
  return final_num_decoders;
}

MergedDictState::MergedDictState() : MergedDictState(RegisteredTranslationEngines()) {}

// Engines supply factories for phrase and neural decoders and an optional options parser. Init
// fails when a factory it needs is empty.
MergedDictState::MergedDictState(TranslationEngines engines) : engines_(std::move(engines)) {}

MergedDictState::~MergedDictState() {
  // Decoders go first, the last created first; they may point at the LM.
  for (int i = kNumPhraseDecoders - 1; i >= 0; --i) decoder_[i].reset();
}

// Calls Reset first, so files added earlier are dropped and AddFile must come after Setup. For
// source en and target de, "de" sorts first, so direction_ becomes 1.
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
  // Equal codes (a pair of one language) keep direction 0.
  direction_ = trg_lang_code_ < src_lang_code_ ? 1 : 0;
}

// Clears the files, segments, codes and models but keeps the NMT flag and the rule paths; the
// other derived blocks are left to ClearDerived. Decoders are released before the language models,
// as in the destructor.
void MergedDictState::Reset() {
  files_.clear();
  segments_.clear();
  src_lang_code_.clear();
  trg_lang_code_.clear();
  direction_ = 0;
  initialized_ = false;
  update_copy_.reset();
  for (int i = kNumPhraseDecoders - 1; i >= 0; --i) decoder_[i].reset();
  src_char_lm_.reset();
  trg_lm_.reset();
}

// Only records the buffer; nothing is checked until Init hands files_ to ValidateContainers.
void MergedDictState::AddFile(const uint8_t* data, uint32_t size) {
  files_.push_back({data, size});
}

// Returns every block pointer, size, version and model from a previous Init to empty. Blocks
// absent from the new containers then read as null or zero.
void MergedDictState::ClearDerived() {
  dict_ = DictSegments();
  for (int i = kNumPhraseDecoders - 1; i >= 0; --i) decoder_[i].reset();
  preprocessor_.reset();
  update_copy_.reset();
  trg_lm_data_ = nullptr;
  trg_lm_size_ = 0;
  trg_lm_version_ = 0;
  src_char_lm_data_ = nullptr;
  src_char_lm_size_ = 0;
  compound_splitter_model_data_ = nullptr;
  compound_splitter_model_size_ = 0;
  segmentation_present_ = 0;
  decoder_options_ = PhraseDecoderOptions();
  decoder_options_data_ = nullptr;
  decoder_options_size_ = 0;
  decoder_options_version_ = 0;
  reorder_model_ = src_wpm_model_ = src_wpm_vocab_ = trg_wpm_vocab_ = ModelBlock();
  nmt_decoder_options_ = nmt_graph_ = ModelBlock();
  preprocessor_spec_.clear();
  src_char_lm_.reset();
  trg_lm_.reset();
  // A state rebuilt without a neural model or rule files must not keep the
  // old ones.
  nmt_decoder_.reset();
  nmt_options_.Clear();
  fallback_rules_.reset();
  nmt_rr_rules_.reset();
  stt_rr_rules_.reset();
}

bool MergedDictState::Init() {
  // Set false first, so any early return leaves the state marked unusable.
  initialized_ = false;
  if (!ValidateContainers(files_, &segments_)) return false;
  ClearDerived();
  if (!Dispatch()) return false;
  // Must run before the options step, since DefaultDecoderOptions sets LM weights only when
  // trg_lm_ exists.
  if (!LoadLanguageModels()) return false;
  if (dict_.c2c_data != nullptr && !CheckC2CSegment(dict_.c2c_data, dict_.c2c_size)) return false;
  if (reorder_model_.data != nullptr && !Aligned8(reorder_model_.data)) return false;
  // The languages are stored even when a lookup fails. Both must be set before ParseDecoderOptions
  // compares them with the parsed pair.
  i18n::languages::Language src, trg;
  const bool src_ok = i18n::languages::LanguageFromCodeOrName(src_lang_code_, &src);
  const bool trg_ok = i18n::languages::LanguageFromCodeOrName(trg_lang_code_, &trg);
  src_lang_ = src;
  trg_lang_ = trg;
  if (!src_ok || !trg_ok) return false;
  if (decoder_options_data_ != nullptr) {
    if (!ParseDecoderOptions()) return false;
  } else {
    DefaultDecoderOptions();
  }
  // Modes from either source that have no preprocessing steps get kDefaultPhraseTodo.
  for (auto& [mode, options] : decoder_options_.modes) {
    if (options.preproc_todo.empty()) options.preproc_todo = kDefaultPhraseTodo;
  }
  // Set after the options are parsed or defaulted, because parsing replaces decoder_options_
  // whole; the decoders created below receive this LM.
  decoder_options_.lm = trg_lm_.get();

  BuildPreprocessorSpec();
  // BuildPreprocessorSpec silently leaves out the word-piece stage in this case, so the missing
  // model is refused here.
  if (use_nmt_ && nmt_graph_.data != nullptr && src_wpm_model_.data == nullptr) {
    LOG(ERROR) << "Check failed: mergeddictstate->src_wpm_model_data";
    return false;
  }
  VLOG(1) << "Creating EPP with spec: " << nlp::LoggableText(preprocessor_spec_);
  std::string error;
  preprocessor_ = ExtendedPreprocessor::Create(preprocessor_spec_, "", &error);
  if (preprocessor_ == nullptr) {
    // The spec may carry whole models: quote only the start of the reason.
    LOG(ERROR) << "Cannot build the preprocessing pipeline: " << nlp::LoggableText(error);
    return false;
  }
  if (!engines_.phrase_decoder) {
    LOG(ERROR) << "No phrase-based decoder is available";
    return false;
  }
  // Every decoder slot is built from the same options, and a single null result fails Init.
  for (int i = 0; i < kNumPhraseDecoders; ++i) {
    decoder_[i] = engines_.phrase_decoder(decoder_options_);
    if (decoder_[i] == nullptr) return false;
  }
  // Both steps run before their results are combined, so rule file errors are logged even when the
  // neural decoder fails.
  const bool neural_ok = BuildNeuralDecoder();
  const bool rules_ok = LoadRules();
  initialized_ = neural_ok && rules_ok && IsComplete();
  return initialized_;
}

// Walks the segments once. source_side is true when the low bit of the type equals direction_.
// Each recognized pair fills its block, a segment too short for its header returns false, and
// other types are skipped.
bool MergedDictState::Dispatch() {
  // Rows the segment readers use (encodings, lists, tables, C2C).
  if (!CollectDictSegments(segments_, direction_, &dict_)) return false;
  // Counts the source-side translation tables seen so far; the update branch needs exactly one.
  int translates_seen = 0;
  // Holds the latest patched table. A later update XORs against it rather than the stored table,
  // so updates chain.
  std::optional<SegmentEntry> patched;
  for (const SegmentEntry& seg : segments_) {
    const uint32_t type = SegmentTypeOf(seg);
    const bool source_side = static_cast<int>(type & 1) == direction_;
    const uint32_t pair = TypePair(type);
    if (pair == kTranslatesLangA && source_side) {
      ++translates_seen;
    } else if (pair == kTargetLangModelLangA && !source_side) {
      if (seg.length < kFullHeaderSize) return false;
      trg_lm_data_ = seg.segment + kFullHeaderSize;
      trg_lm_size_ = seg.length - kFullHeaderSize;
      // This header version later picks the LM padding in LoadLanguageModels.
      trg_lm_version_ = SegmentVersion(seg);
    } else if (pair == kSourceSegmentationLangA && source_side) {
      if (seg.length < kFullHeaderSize + 4) return false;
      // Nonzero marks segmentation data for the source; IsComplete reads it for set A languages.
      segmentation_present_ = static_cast<int32_t>(ReadU32(seg.segment + kFullHeaderSize));
    } else if (pair == kSegUpdateLangA && source_side) {
      // Only a table that is the single one so far is patched.
      if (translates_seen != 1) continue;
      const SegmentEntry& t = patched.has_value() ? *patched : dict_.translates[0];
      // The update must be at least as long as the table, and the table must be long enough for
      // the offset read at byte 36.
      if (seg.length < t.length || t.length < kFullHeaderSize + 8) continue;
      const uint32_t toff = ReadU32(t.segment + 36);
      const uint32_t uoff = ReadU32(seg.segment + 36);
      // Example: a 100-byte table with toff 60 leaves 40 bytes, or 10 words, so uoff 20 needs an
      // update of at least 60 bytes. The 64-bit sum keeps a large uoff from wrapping.
      if (toff > t.length || uint64_t{uoff} + (t.length - toff) > seg.length) continue;
      std::unique_ptr<uint8_t[]> copy(new uint8_t[seg.length]);
      std::memcpy(copy.get(), seg.segment, seg.length);
      // Whole words only, so table bytes beyond the last multiple of four are not applied.
      const uint32_t words = (t.length - toff) / 4;
      for (uint32_t w = 0; w < words; ++w) {
        uint8_t* p = copy.get() + uoff + 4 * w;
        WriteU32(p, ReadU32(p) ^ ReadU32(t.segment + toff + 4 * w));
      }
      update_copy_ = std::move(copy);
      // The entry points into update_copy_, which ClearDerived and Reset release.
      patched = SegmentEntry{update_copy_.get(), seg.length, seg.offset};
    } else if (pair == kSegDecoderOptionsLangA && source_side) {
      if (seg.length < kFullHeaderSize) return false;
      decoder_options_data_ = seg.segment + kFullHeaderSize;
      decoder_options_size_ = seg.length - kFullHeaderSize;
      decoder_options_version_ = SegmentVersion(seg);
    } else if (pair == kSegCompoundSplitterModelA) {
      VLOG(1) << "Found compound splitter model";
      if (!source_side) continue;
      if (seg.length < kCommonHeaderSize) return false;
      const absl::string_view payload(reinterpret_cast<const char*>(seg.segment) + 16,
                                      seg.length - 16);
      // The data pointer is set before parsing, but the size stays 0 on a bad header, so
      // BuildPreprocessorSpec then leaves the decompounder out.
      compound_splitter_model_data_ = seg.segment + 16;
      compound_splitter_model_size_ = 0;
      if (!absl::StartsWith(payload, "length=")) {
        LOG(WARNING) << "Failed to load compound splitter model";
        continue;
      }
      // For a payload "length=12:..." the colon is at index 9, the digits are "12", and the model
      // starts at segment + 26 with size 12.
      const size_t colon = payload.find(':');
      uint32_t n = 0;
      const absl::string_view digits =
          colon == absl::string_view::npos ? absl::string_view() : payload.substr(7, colon - 7);
      if (digits.empty() ||
          !std::all_of(digits.begin(), digits.end(), [](char c) { return absl::ascii_isdigit(c); }) ||
          !absl::SimpleAtoi(digits, &n)) {
        LOG(WARNING) << "Failed to parse compound splitter model size";
        continue;
      }
      // A declared size larger than the bytes after the colon fails the whole Init, rather than
      // only skipping the model.
      if (n > payload.size() - colon - 1) return false;
      compound_splitter_model_data_ = seg.segment + 16 + colon + 1;
      compound_splitter_model_size_ = n;
      VLOG(1) << "Compound splitter model size: " << n;
    } else if (pair == kSegReorderModelLangA && source_side) {
      if (!SizedBlock(seg, &reorder_model_)) return false;
    } else if (pair == kSegSrcCharLMLangA && source_side) {
      if (seg.length < kFullHeaderSize) return false;
      src_char_lm_data_ = seg.segment + kFullHeaderSize;
      src_char_lm_size_ = seg.length - kFullHeaderSize;
    } else if (type >= kSegSrcWPMModelLangA && type <= kSegNMTGraphLangB && source_side) {
      ModelBlock* blocks[] = {&src_wpm_model_, &src_wpm_vocab_, &trg_wpm_vocab_,
                              &nmt_decoder_options_, &nmt_graph_};
      // The offset from the first word-piece type, halved, picks the source WPM model, the source
      // vocab, the target vocab, the NMT options or the graph, in that order.
      if (!SizedBlock(seg, blocks[(pair - kSegSrcWPMModelLangA) / 2])) return false;
    }
  }
  // Checked once, after all updates, and only then replaces the first translation table.
  if (patched.has_value()) {
    if (!CheckTranslatesSegment(*patched)) return false;
    dict_.translates[0] = *patched;
  }
  return true;
}

bool MergedDictState::LoadLanguageModels() {
  if (trg_lm_data_ != nullptr) {
    int padding = 0;
    // Versions 256 and 257 give padding 1 and 8. Any other version, or a start that is not
    // 8-aligned, fails.
    if (trg_lm_version_ == 256) padding = 1;
    if (trg_lm_version_ == 257) padding = 8;
    if (padding == 0 || !Aligned8(trg_lm_data_)) return false;
    bool ok = false;
    uint64_t consumed = 0;
    trg_lm_ = std::make_unique<ApproxMapLM>(reinterpret_cast<const char*>(trg_lm_data_),
                                            trg_lm_size_, padding, &ok, &consumed);
    // Up to 15 unconsumed bytes are allowed. With size 1000, 990 consumed passes and 980 consumed
    // fails.
    if (!ok || consumed > trg_lm_size_ || trg_lm_size_ - consumed >= 16) return false;
    if (trg_lm_->FingerprintFunctionName() != "Thumbprint") return false;
  }
  if (src_char_lm_data_ != nullptr) {
    if (!Aligned8(src_char_lm_data_)) return false;
    bool ok = false;
    uint64_t consumed = 0;
    src_char_lm_ = std::make_unique<ApproxMapLM>(
        reinterpret_cast<const char*>(src_char_lm_data_), src_char_lm_size_, 8, &ok, &consumed);
    if (!ok || consumed > src_char_lm_size_ || src_char_lm_size_ - consumed >= 16) return false;
  }
  return true;
}

// The engine's parser, when set, replaces the default one. The result must name the pair Init
// resolved, and each mode's steps are rewritten according to the segment version.
bool MergedDictState::ParseDecoderOptions() {
  PhraseDecoderOptions parsed;
  const absl::string_view blob(reinterpret_cast<const char*>(decoder_options_data_),
                               decoder_options_size_);
  const bool parsed_ok = engines_.phrase_options_parser
                             ? engines_.phrase_options_parser(blob, &parsed)
                             : ParsePhraseDecoderOptions(blob, &parsed);
  if (!parsed_ok) return false;
  if (parsed.src_lang != src_lang_ || parsed.trg_lang != trg_lang_) return false;
  for (auto& [mode, options] : parsed.modes) {
    options.preproc_todo = TodoOfOptionsVersion(options.preproc_todo, decoder_options_version_);
  }
  decoder_options_ = std::move(parsed);
  return true;
}

// Used when no options segment exists. All three modes share the beam settings, and they get an LM
// order and weights only when a target LM is loaded.
void MergedDictState::DefaultDecoderOptions() {
  decoder_options_.src_lang = src_lang_;
  decoder_options_.trg_lang = trg_lang_;
  for (int mode : {kCameraMode, kTextMode, kSpeechMode}) {
    PhraseModeOptions& options = decoder_options_.modes[mode];
    options.pt_weight = -1.0f;
    options.jump_width = 0;
    options.beamsize_cardinality = 100;
    options.beamsize_coverage = 7;
    if (trg_lm_ != nullptr) {
      options.lm_order = 3;
      options.lm_weight = {-1.0f, -1.0f, -40.0f};
    }
  }
}

void MergedDictState::BuildPreprocessorSpec() {
  std::string spec = kBasePreprocessorSpec;
  if (compound_splitter_model_size_ != 0) {
    AppendDecompounderSpec(compound_splitter_model_data_, compound_splitter_model_size_, &spec);
    VLOG(1) << "Use compound splitter size: " << compound_splitter_model_size_;
  }
  // The reorderer receives the model as a hex memory address and a size, so the stage refers to
  // the segment memory itself. For en to de, its name ends in "ende".
  if (reorder_model_.data != nullptr) {
    const std::string s = i18n::languages::LanguageCode(
        static_cast<i18n::languages::Language>(src_lang_));
    const std::string t = i18n::languages::LanguageCode(
        static_cast<i18n::languages::Language>(trg_lang_));
    absl::StrAppend(&spec, "PreprocWordReorderer/reorder_mobile_sort_", s, t,
                    ":spec=\"MobileSortReordering/reorder_mobile_sort_", s, t,
                    ":model_data_address=",
                    absl::Hex(reinterpret_cast<uintptr_t>(reorder_model_.data)),
                    ":model_data_size=", reorder_model_.size,
                    "\":use_singleton_factory=false,");
  }
  // Same condition that Init checks afterwards; without a source WPM model the stage is left out
  // and Init refuses.
  if (use_nmt_ && nmt_graph_.data != nullptr && src_wpm_model_.data != nullptr) {
    AppendBinData("PreprocWordPieceModelMobile/wpm:model_pb_str=", src_wpm_model_.data,
                  src_wpm_model_.size, &spec);
  }
  preprocessor_spec_ = std::move(spec);
}

bool MergedDictState::BuildNeuralDecoder() {
  // Succeeds with nothing built when NMT is off or no graph exists. Otherwise the options and both
  // vocabularies must all be present.
  if (!use_nmt_ || nmt_graph_.data == nullptr) return true;
  const std::pair<const ModelBlock*, const char*> required[] = {
      {&nmt_decoder_options_, "mergeddictstate->nmt_decoder_options_data"},
      {&src_wpm_vocab_, "mergeddictstate->src_wpm_vocab_data"},
      {&trg_wpm_vocab_, "mergeddictstate->trg_wpm_vocab_data"}};
  for (const auto& [block, name] : required) {
    if (block->data == nullptr) {
      LOG(ERROR) << "Check failed: " << name;
      return false;
    }
  }
  // The length passed keeps only the low 31 bits of the size, so as an int it is never negative.
  if (!nmt_options_.ParseFromArray(nmt_decoder_options_.data,
                                   static_cast<int>(static_cast<uint32_t>(
                                       nmt_decoder_options_.size) & 0x7fffffff))) {
    return false;
  }
  if (!engines_.nmt_decoder) {
    LOG(ERROR) << "No neural decoder is available";
    return false;
  }
  NmtModelBlocks blocks;
  blocks.options = &nmt_options_;
  blocks.graph = nmt_graph_;
  blocks.src_vocab = src_wpm_vocab_;
  blocks.trg_vocab = trg_wpm_vocab_;
  blocks.src_wordpieces = src_wpm_model_;
  nmt_decoder_ = engines_.nmt_decoder(blocks);
  return nmt_decoder_ != nullptr;
}

namespace {

// Loads one rule file when a path is given. A failure is logged with the
// file, what it should hold and why it was refused, since the load code
// cannot tell a bad rule file from a bad dictionary.
template <typename RuleSet>
bool LoadRuleFile(const std::string& path, const char* what, std::unique_ptr<RuleSet>* holder) {
  // An empty path means there is no file: success, with the holder untouched.
  if (path.empty()) return true;
  std::string content;
  std::string why;
  if (!ReadRuleFile(path, &content, &why)) {
    LOG(ERROR) << "Rule file " << base::EscapeForLog(path) << " (" << what << ") " << why;
    return false;
  }
  // The rule set is built from the file text, and ok() reports whether it holds valid rules.
  auto rules = std::make_unique<RuleSet>(content);
  if (!rules->ok()) {
    LOG(ERROR) << "Rule file " << base::EscapeForLog(path) << " does not hold valid " << what;
    return false;
  }
  *holder = std::move(rules);
  return true;
}

}  // namespace

// The fallback and post-edit rules load only with NMT on. Because of &&, the post-edit rules are
// skipped once the fallback rules fail.
bool MergedDictState::LoadRules() {
  bool ok = true;
  if (use_nmt_) {
    ok = LoadRuleFile(fallback_rules_file_, "phrase-based fallback rules", &fallback_rules_) &&
         LoadRuleFile(nmt_rr_file_, "neural post-edit rules", &nmt_rr_rules_);
  }
  // The speech rules load whatever the NMT flag is, and even after an earlier failure, since their
  // call comes before && ok.
  return LoadRuleFile(stt_rr_file_, "whole-text answer rules", &stt_rr_rules_) && ok;
}

bool MergedDictState::IsComplete() const {
  // Both encodings and at least one word list per side are required. A Chinese code on either side
  // also requires a C2C segment.
  if (dict_.src_encoding.is_null() || dict_.trg_encoding.is_null()) return false;
  if (dict_.src_word_lists.empty() || dict_.trg_word_lists.empty()) return false;
  if ((IsChineseCode(src_lang_code_) || IsChineseCode(trg_lang_code_)) &&
      dict_.c2c_data == nullptr) {
    return false;
  }
  // A source language that must be segmented (set A) needs its segmenter.
  if (IsInLanguageSetA(src_lang_code_) && segmentation_present_ == 0 &&
      src_char_lm_data_ == nullptr) {
    return false;
  }
  return true;
}

// A missing decoder stops at once. A refused mode is logged, and the remaining decoders still
// receive the mode.
bool MergedDictState::SetDecodersMode(int mode) {
  bool ok = true;
  for (int i = 0; i < kNumPhraseDecoders; ++i) {
    if (decoder_[i] == nullptr) return false;
    if (!decoder_[i]->SetMode(mode)) {
      LOG(ERROR) << "Check failed: mergeddictstate->decoder[i]->Reset(mode)";
      ok = false;
    }
  }
  return ok;
}

std::string MergedDictState::VersionId() const {
  // Without a model version in the neural options the default id is used; otherwise the version
  // gets the suffix "_N".
  if (nmt_options_.model_version().empty()) return kDefaultVersionId;
  return nmt_options_.model_version() + "_N";
}

bool MergedDictState::WriteOcrCache(const std::string& lower_code,
                                    const std::string& higher_code, int side,
                                    std::string* content) {
  // The cache is built from the source encoding and the first two source word lists, so fewer than
  // two lists fail before anything is written.
  if (dict_.src_word_lists.size() < 2) {
    LOG(ERROR) << "OCR cache needs two source word lists, the dictionary has "
               << dict_.src_word_lists.size();
    return false;
  }
  std::string error;
  if (!mergeddict::WriteOcrCache(lower_code, higher_code, side, dict_.src_encoding,
                                 dict_.src_word_lists[0], dict_.src_word_lists[1], content,
                                 &error)) {
    LOG(ERROR) << "Cannot build the OCR cache: " << error;
    return false;
  }
  return true;
}

bool ReadRuleFile(const std::string& path, std::string* content, std::string* why) {
  const std::string too_large = absl::StrCat("is larger than ", kMaxRuleFileSize, " bytes");
  // Refused before reading when the size says so already.
  struct stat st;
  // The pre-read size check applies only to regular files. When stat fails, the read below reports
  // its own error.
  if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
      static_cast<uint64_t>(st.st_size) > kMaxRuleFileSize) {
    *why = too_large;
    return false;
  }
  if (!file::ReadFileToString(path, content, why)) return false;
  // The second size check covers files whose size stat did not settle, such as non-regular ones.
  // The content is cleared on refusal so no partial text is returned.
  if (content->empty() || content->size() > kMaxRuleFileSize) {
    *why = content->empty() ? "is empty" : too_large;
    content->clear();
    return false;
  }
  return true;
}

}  // namespace translating::native_app::mergeddict
