// MergedDictState: everything one loaded dictionary direction offers to
// translation.
//
// Setup() resets the state and records the languages, the neural switch
// and the rule-file paths; the loader appends the file buffers (AddFile)
// and calls Init(), which validates the containers, sorts the segments by
// type and side (a source-side type has the low bit equal to direction()),
// applies the update patch, loads the language models, parses the decoder
// options, builds the preprocessing pipeline, the four phrase-based
// decoders, the neural decoder (when wanted and present) and the rule sets,
// and checks that the dictionary is complete. Init() may run again after
// more files were appended; it rebuilds everything. Segment data is used in
// place: the buffers must outlive the state. Every size a segment claims is
// checked against the segment before it is used; a dictionary that claims
// more than it holds fails Init() (the load's code 2).
//
// Engines come from the TranslationEngines given at construction, by
// default the process-wide registered ones (translation_engines.h).
// Translate() and the roads live in mergeddicttrans.cc; a state whose last
// Init() failed answers requests like an unloaded one (the text as it is).
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_MERGEDDICTSTATE_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_MERGEDDICTSTATE_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "nlp/lexmora/vesk/nmt_decoder/nmt_decoder_options.pb.h"
#include "translating/native_app/dictionary/container_format.h"
#include "translating/native_app/dictionary/dict_segments.h"
#include "translating/native_app/dictionary/dict_state.h"
#include "translating/native_app/dictionary/translation_engines.h"

class ApproxMapLM;
class ExtendedPreprocessor;

namespace translating::offline {
class FallbackToPBRuleSet;
class NmtRapidResponseRuleSet;
class SttRapidResponseRuleSet;
}  // namespace translating::offline

namespace translating::native_app::mergeddict {

inline constexpr int kNumPhraseDecoders = 4;
// Version id of a state without neural options.
inline constexpr char kDefaultVersionId[] = "20171219-0730_N";
// The seven components every pipeline holds (commas included).
extern const char kBasePreprocessorSpec[];
// Todo list of a phrase-decoder mode that names none: tokenise and lower-
// case with the pipeline's base components. (An empty list names one empty
// component, so every sentence's preprocessing would fail.)
inline constexpr char kDefaultPhraseTodo[] = "upp:lc";
// A todo list with every "upp" step replaced by "upp_noseg" (the options
// of version 1.0 name the segmenting step where the pipeline has none).
std::string RewriteUppTodo(const std::string& todo);
// Appends the decompounding step's component spec for a compound model
// ("PreprocDecompounder/decomp_src:model_spec=#BINDATA#", the byte count,
// ":", the bytes and ","); only the low 32 bits of `size` count.
void AppendDecompounderSpec(const uint8_t* model, uint64_t size, std::string* spec);
// A phrase-decoder mode's todo list as the state uses it from decoder
// options of `options_version` (major * 256 + minor): version 1.0 (256)
// rewrites it with RewriteUppTodo, every other version keeps it.
std::string TodoOfOptionsVersion(const std::string& todo, uint16_t options_version);
// The phrase-based road's preprocessing of one sentence: for the source
// languages that options of `options_version` space out character by
// character (SpaceOutCjkThai), the spaced text, run through `preprocessor`
// with `todo` for `language`. The dictionary builder normalises its source
// phrases with it, so table entries and sentences are cut the same way.
std::string PreprocessForPhraseRoad(ExtendedPreprocessor* preprocessor,
                                    absl::string_view src_lang_code, uint16_t options_version,
                                    int32_t language, absl::string_view todo,
                                    absl::string_view sentence);

// The neural road's bound on one sentence: the most source pieces the
// model's length buckets are laid out for (LongestBucketedLength less the
// "</s>"), kept within [kMinNeuralChunkPieces, kMaxNeuralChunkPieces]. A
// longer sentence is decoded in chunks of at most that many pieces, so its
// memory and time grow with its length only linearly, by a small constant.
inline constexpr size_t kMinNeuralChunkPieces = 16;
inline constexpr size_t kMaxNeuralChunkPieces = 256;
size_t MaxNeuralSentencePieces(const nlp::NMTDecoderOptions& options);

// The phrase road's bound on one sentence: its decoder counts source words
// in 16 bits, so a longer sentence is decoded in parts of at most this many
// words (a phrase across a cut is not found).
inline constexpr size_t kMaxPhraseSentenceWords = 32767;

// How a request is spread over phrase-based decoders.
struct DecoderWorkerOption {
  ThreadPool* pool = nullptr;
  bool create_decoders = false;
  int32_t max_decoders = 1;
  int NumDecoders(int n) const;
};

class MergedDictState : public DictState {
 public:
  MergedDictState();
  explicit MergedDictState(TranslationEngines engines);
  ~MergedDictState() override;
  MergedDictState(const MergedDictState&) = delete;
  MergedDictState& operator=(const MergedDictState&) = delete;

  void Setup(const std::string& src_lang_code, const std::string& trg_lang_code, bool use_nmt,
             const std::string& fallback_rules_file, const std::string& nmt_rr_file,
             const std::string& stt_rr_file) override;
  void AddFile(const uint8_t* data, uint32_t size) override;
  bool Init() override;
  bool SetDecodersMode(int mode) override;
  // False (load code 2) without an Encoding and two source word lists, or
  // when the index cannot hold the words (ocr_cache.h).
  bool WriteOcrCache(const std::string& lower_code, const std::string& higher_code, int side,
                     std::string* content) override;
  void Translate(bool create_decoders, const std::string& source_language,
                 const std::string& target_language, const std::string& text,
                 bool split_sentences, std::string* translation, std::string* transliteration,
                 offline::service::ExecutionInfo* execution_info,
                 std::multimap<std::string, std::string>* lexicon) override;

  // Routing of split sentences to the roads (mergeddicttrans.cc).
  void TranslateSentences(const DecoderWorkerOption& option,
                          const std::vector<absl::string_view>& sentences,
                          std::vector<std::string>* outputs,
                          std::vector<offline::service::ExecutionInfo>* execution_infos);
  bool ApplySTTRapidResponse(absl::string_view sentence, std::string* output) const;
  void TranslateSentencesPB(const DecoderWorkerOption& option,
                            const std::vector<absl::string_view>& sentences,
                            const std::vector<int32_t>& indices,
                            std::vector<std::string>* outputs);
  // A sentence of more pieces than MaxNeuralSentencePieces is translated in
  // chunks (CutSourceLine), their translations joined with blanks.
  void TranslateSentencesNMT(ThreadPool* pool, const std::vector<absl::string_view>& sentences,
                             const std::vector<int32_t>& indices,
                             std::vector<std::string>* outputs);
  std::string TranslateLongSentenceNMT(ThreadPool* pool,
                                       const std::vector<absl::string_view>& chunks);
  // The translation of one decoded line of pieces: the projected output
  // after the rules; the source words when it is empty or unusable.
  std::string NeuralOutputText(absl::string_view line, const offline::DecodeOut* decoded) const;
  // A sentence of more than kMaxPhraseSentenceWords words is decoded in
  // consecutive parts of at most that many, their translations joined with
  // blanks.
  std::string TranslateSentencePB(PhraseDecoder* decoder, absl::string_view sentence) const;
  // The phrase road's translation of one run of looked-up words (the
  // dictionary's forms and ids, as LookupSourceTokens gives them).
  std::string DecodePhraseWords(PhraseDecoder* decoder,
                                const std::vector<std::string>& internal_tokens,
                                const std::vector<int32_t>& internal_ids) const;

  void Reset();
  bool HasFiles() const { return !files_.empty(); }
  std::string VersionId() const;

  const std::vector<DictBuffer>& files() const { return files_; }
  const std::vector<SegmentEntry>& segments() const { return segments_; }
  const DictSegments& dict() const { return dict_; }
  int direction() const { return direction_; }
  int32_t src_lang() const { return src_lang_; }
  int32_t trg_lang() const { return trg_lang_; }
  const PhraseDecoderOptions& decoder_options() const { return decoder_options_; }
  uint16_t decoder_options_version() const { return decoder_options_version_; }
  uint16_t trg_lm_version() const { return trg_lm_version_; }
  const ApproxMapLM* trg_lm() const { return trg_lm_.get(); }
  const ApproxMapLM* src_char_lm() const { return src_char_lm_.get(); }
  int32_t segmentation_present() const { return segmentation_present_; }
  uint32_t compound_splitter_model_size() const { return compound_splitter_model_size_; }
  const std::string& preprocessor_spec() const { return preprocessor_spec_; }
  ExtendedPreprocessor* preprocessor() const { return preprocessor_.get(); }
  PhraseDecoder* decoder(int i) const { return decoder_[i].get(); }
  NmtDecoder* nmt_decoder() const { return nmt_decoder_.get(); }
  const nlp::NMTDecoderOptions& nmt_options() const { return nmt_options_; }

 private:
  void ClearDerived();
  bool Dispatch();
  bool LoadLanguageModels();
  bool ParseDecoderOptions();
  void DefaultDecoderOptions();
  void BuildPreprocessorSpec();
  bool BuildNeuralDecoder();
  bool LoadRules();
  bool IsComplete() const;

  TranslationEngines engines_;
  std::vector<DictBuffer> files_;
  std::vector<SegmentEntry> segments_;
  std::string src_lang_code_;
  std::string trg_lang_code_;
  std::string fallback_rules_file_;
  std::string nmt_rr_file_;
  std::string stt_rr_file_;
  int32_t src_lang_ = 26;
  int32_t trg_lang_ = 26;
  int direction_ = 0;
  bool use_nmt_ = true;
  // The last Init() succeeded.
  bool initialized_ = false;

  DictSegments dict_;
  std::unique_ptr<uint8_t[]> update_copy_;
  const uint8_t* trg_lm_data_ = nullptr;
  uint32_t trg_lm_size_ = 0;
  uint16_t trg_lm_version_ = 0;
  const uint8_t* src_char_lm_data_ = nullptr;
  uint32_t src_char_lm_size_ = 0;
  const uint8_t* compound_splitter_model_data_ = nullptr;
  uint32_t compound_splitter_model_size_ = 0;
  int32_t segmentation_present_ = 0;
  PhraseDecoderOptions decoder_options_;
  const uint8_t* decoder_options_data_ = nullptr;
  uint32_t decoder_options_size_ = 0;
  uint16_t decoder_options_version_ = 0;
  ModelBlock reorder_model_;
  ModelBlock src_wpm_model_;
  ModelBlock src_wpm_vocab_;
  ModelBlock trg_wpm_vocab_;
  ModelBlock nmt_decoder_options_;
  ModelBlock nmt_graph_;
  std::unique_ptr<ApproxMapLM> src_char_lm_;
  std::unique_ptr<ApproxMapLM> trg_lm_;
  std::string preprocessor_spec_;
  std::unique_ptr<ExtendedPreprocessor> preprocessor_;
  std::array<std::unique_ptr<PhraseDecoder>, kNumPhraseDecoders> decoder_;
  nlp::NMTDecoderOptions nmt_options_;
  std::unique_ptr<NmtDecoder> nmt_decoder_;
  std::unique_ptr<offline::FallbackToPBRuleSet> fallback_rules_;
  std::unique_ptr<offline::NmtRapidResponseRuleSet> nmt_rr_rules_;
  std::unique_ptr<offline::SttRapidResponseRuleSet> stt_rr_rules_;
};

// Reads a whole rule file (a regular file of 1 byte to 1,000,000,000 bytes);
// false with the reason in *why ("is empty", "is a directory, not a regular
// file", ...) otherwise.
bool ReadRuleFile(const std::string& path, std::string* content, std::string* why);

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_MERGEDDICTSTATE_H_
