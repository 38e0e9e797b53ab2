// Request translation on a dictionary state: routing of sentences to a
// rule answer, the phrase-based road or the neural road, and the steps
// around them. Verbose lines belong to the module "mergeddicttrans".
#include <algorithm>
#include <cstdio>
#include <memory>

#include "absl/strings/str_cat.h"
#include "absl/strings/str_format.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "absl/synchronization/blocking_counter.h"
#include "base/logging.h"
#include "i18n/icu/helpers/icu_normalizers.h"
#include "nlp/lexmora/vesk/decoder/offline_decoder_base.h"
#include "nlp/lexmora/vesk/nmt_decoder/length_buckets.h"
#include "nlp/lexmora/vesk/nmt_decoder/source_pieces.h"
#include "nlp/preproc/internal/loggable_text.h"
#include "translating/native_app/dictionary/chinese_script.h"
#include "translating/native_app/dictionary/cjk_spacing.h"
#include "translating/native_app/dictionary/language_codes.h"
#include "translating/native_app/dictionary/lexicon_items.h"
#include "translating/native_app/dictionary/mergeddictstate.h"
#include "translating/native_app/dictionary/nearby_lookup.h"
#include "translating/native_app/dictionary/phrase_table.h"
#include "translating/native_app/dictionary/transliteration.h"
#include "translating/offline/rapid_response/fallback_to_pb.h"
#include "translating/offline/rapid_response/nmt_rapid_response.h"
#include "translating/offline/rapid_response/stt_rapid_response.h"
#include "translating/util/sentence_splitter.h"

namespace translating::native_app::mergeddict {
namespace {

using offline::service::ExecutionInfo;

// A sentence equal to this text returns VersionId() instead of a translation, but only when a
// neural decoder is loaded. Without one, the text goes to the phrase-based road like any other
// sentence.
constexpr char kDiagnosticQuery[] = "hcgwvnoujaesif";

// Kinds recorded per sentence in ExecutionInfo. kSplitRequest replaces the per-sentence kind
// whenever a request yields two or more sentences.
constexpr auto kSpeechRapidResponse = offline::service::SPEECH_RULE_ANSWER;
constexpr auto kPhraseBasedOnly = offline::service::PHRASE_BASED_NO_NEURAL_MODEL;
constexpr auto kPhraseBasedFallback = offline::service::PHRASE_BASED_BY_FALLBACK_RULE;
constexpr auto kNeural = offline::service::NEURAL;
constexpr auto kSplitRequest = offline::service::MULTIPLE_SENTENCES;

// Transliteration is filled for targets in set A, or for any target when the dictionary carries
// its own target transliterations.
bool IsTransliterationLanguage(absl::string_view code) { return IsInLanguageSetA(code); }

// Languages whose characters are spaced out before phrase-based decoding.
bool IsCharacterSpacingLanguage(absl::string_view code, uint16_t options_version) {
  // The options version picks which language set is spaced. With version 257 set B is used,
  // otherwise the same set A as transliteration.
  return options_version == 257 ? IsInLanguageSetB(code) : IsInLanguageSetA(code);
}

// Builds a tab-separated grid for verbose logs. The header row holds the output tokens, and each
// following row holds one source word with its alignment probabilities.
std::string AlignmentDump(const std::vector<std::string>& source_words,
                          const offline::DecodeOut& out) {
  std::string dump = absl::StrCat("\t", absl::StrJoin(out.tokens, "\t"), "\n");
  // Stops at the shorter of the two lists, so a projection with fewer probability rows than words
  // drops the extra words.
  for (size_t a = 0; a < source_words.size() && a < out.align_prob.size(); ++a) {
    absl::StrAppend(&dump, source_words[a]);
    for (float v : out.align_prob[a]) absl::StrAppend(&dump, "\t", absl::StrFormat("%g", v));
    absl::StrAppend(&dump, "\n");
  }
  return dump;
}

}  // namespace

// Drives one request from start to end. It converts Chinese source script, splits sentences,
// routes them through TranslateSentences, builds the transliteration from the raw outputs, then
// postprocesses and joins with single spaces.
void MergedDictState::Translate(bool create_decoders, const std::string& source_language,
                                const std::string& target_language, const std::string& text,
                                bool split_sentences, std::string* translation,
                                std::string* transliteration, ExecutionInfo* execution_info,
                                std::multimap<std::string, std::string>* lexicon) {
  // A null translation pointer makes the call a no-op. The other out-pointers are optional and are
  // cleared first so stale content never survives.
  if (translation == nullptr) return;
  translation->clear();
  if (transliteration != nullptr) transliteration->clear();
  if (lexicon != nullptr) lexicon->clear();
  // Before Init succeeds, or with no files added, the input is echoed back unchanged.
  if (!HasFiles() || !initialized_) {
    *translation = text;
    return;
  }
  // Empty text leaves every output cleared and sets no execution kind.
  if (text.empty()) return;

  // Holds the converted text so that `working` and the sentence views cut from it stay valid until
  // the end of the call.
  std::string converted;
  absl::string_view working = text;
  if (IsChineseCode(source_language)) {
    converted = ConvertChineseScript(dict_.c2c_data, dict_.c2c_size, text, false, true);
    working = converted;
  }
  std::vector<absl::string_view> sentences;
  if (split_sentences) {
    SplitIntoSentences(working, static_cast<i18n::languages::Language>(src_lang_), &sentences);
    // If the splitter finds no sentence, the request ends with an empty translation and no kind.
    if (sentences.empty()) return;
  } else {
    sentences.push_back(working);
  }
  if (sentences.size() >= 2) {
    VLOG(1) << "The original query is split into " << sentences.size() << " sentences.";
  }
  std::vector<std::string> outputs(sentences.size());
  std::vector<ExecutionInfo> infos(sentences.size());
  DecoderWorkerOption option;
  option.create_decoders = create_decoders;
  // With max_decoders 1, the phrase road uses a single decoder on the calling thread. The test
  // expectations show NumDecoders returning 1 when no pool is set.
  option.max_decoders = 1;
  TranslateSentences(option, sentences, &outputs, &infos);

  // A single sentence reports its own route. With two or more, the request reports
  // MULTIPLE_SENTENCES, whatever roads the parts took.
  const offline::service::ExecutionKind kind = sentences.size() == 1 ? infos[0].kind() : kSplitRequest;
  if (execution_info != nullptr) execution_info->set_kind(kind);

  // Runs before Postprocess, so it sees the decoder's raw outputs in sentence order.
  if (transliteration != nullptr &&
      (IsTransliterationLanguage(target_language) || !dict_.trg_transliterations.empty())) {
    for (const std::string& output : outputs) {
      // The separator is skipped only while the result is still empty. An empty transliteration
      // after a non-empty one leaves two spaces ("HOLA  MUNDO"), while leading empty ones add
      // nothing.
      if (!transliteration->empty()) transliteration->append(" ");
      transliteration->append(TransliterateTranslation(dict_, output));
    }
  }
  const bool traditional = IsTraditionalChineseCode(target_language);
  for (size_t i = 0; i < outputs.size(); ++i) {
    // Postprocess receives the source sentence as well as the output. For traditional Chinese
    // targets, the output tables then convert the text back.
    outputs[i] = OfflineDecoderBase::Postprocess(trg_lang_, sentences[i], outputs[i]);
    if (traditional) {
      outputs[i] = ConvertChineseScript(dict_.c2c_data, dict_.c2c_size, outputs[i], true, true);
    }
  }
  *translation = absl::StrJoin(outputs, " ");
  // Lexicon items are gathered only for queries without a space, from the converted text. The map
  // stays cleared otherwise.
  if (lexicon != nullptr && working.find(' ') == absl::string_view::npos) {
    CollectLexiconItems(dict_, working, traditional, lexicon);
  }
}

// Chooses a road per sentence and writes each result at the sentence's own index. Because of this,
// the phrase and neural batches may run in either order without reordering outputs.
void MergedDictState::TranslateSentences(const DecoderWorkerOption& option,
                                         const std::vector<absl::string_view>& sentences,
                                         std::vector<std::string>* outputs,
                                         std::vector<ExecutionInfo>* execution_infos) {
  CHECK(outputs != nullptr) << "'outputs' Must be non NULL";
  CHECK(execution_infos != nullptr) << "'execution_infos' Must be non NULL";
  outputs->clear();
  execution_infos->clear();
  // Both vectors end up the same size as `sentences`, and any previous content is dropped.
  if (sentences.empty()) return;
  outputs->resize(sentences.size());
  execution_infos->resize(sentences.size());
  std::vector<int32_t> pb;
  // With a neural decoder, each sentence is checked in order. The diagnostic query comes first,
  // then the speech rules, then the fallback rules, and the rest go to the neural road.
  if (nmt_decoder_ != nullptr) {
    VLOG(1) << "The current system has NMT.";
    std::vector<int32_t> nmt;
    for (size_t i = 0; i < sentences.size(); ++i) {
      VLOG(1) << "Sentence #" << i << ": " << nlp::LoggableText(sentences[i]);
      // The diagnostic query gets no kind set, so its ExecutionInfo has no kind.
      if (sentences[i] == kDiagnosticQuery) {
        (*outputs)[i] = VersionId();
        VLOG(1) << "Time stamp: " << sentences[i] << " -> " << (*outputs)[i];
      } else if (ApplySTTRapidResponse(sentences[i], &(*outputs)[i])) {
        (*execution_infos)[i].set_kind(kSpeechRapidResponse);
      } else if (fallback_rules_ != nullptr && fallback_rules_->Matches(sentences[i])) {
        // Sentences the fallback rules match go to the phrase-based road, e.g. a one-word sentence
        // under a max_src_words of 1.
        pb.push_back(static_cast<int32_t>(i));
        VLOG(1) << "To fallback to PB.";
      } else {
        nmt.push_back(static_cast<int32_t>(i));
        VLOG(1) << "To be translated by NMT.";
      }
    }
    // Each road receives only its index list, and the kinds are stamped after the road has filled
    // those slots.
    if (!pb.empty()) {
      TranslateSentencesPB(option, sentences, pb, outputs);
      for (int32_t i : pb) (*execution_infos)[i].set_kind(kPhraseBasedFallback);
    }
    if (!nmt.empty()) {
      TranslateSentencesNMT(option.pool, sentences, nmt, outputs);
      for (int32_t i : nmt) (*execution_infos)[i].set_kind(kNeural);
    }
    return;
  }
  VLOG(1) << "The current system does not have NMT.";
  // Without a neural decoder, every sentence the speech rules don't answer goes to the
  // phrase-based road.
  for (size_t i = 0; i < sentences.size(); ++i) {
    VLOG(1) << "Sentence #" << i << ": " << nlp::LoggableText(sentences[i]);
    if (ApplySTTRapidResponse(sentences[i], &(*outputs)[i])) {
      (*execution_infos)[i].set_kind(kSpeechRapidResponse);
    } else {
      pb.push_back(static_cast<int32_t>(i));
      VLOG(1) << "To be translated by PBMT.";
    }
  }
  if (!pb.empty()) {
    TranslateSentencesPB(option, sentences, pb, outputs);
    for (int32_t i : pb) (*execution_infos)[i].set_kind(kPhraseBasedOnly);
  }
}

// Normalizes the sentence, then tries the loaded rule table before the dictionary's own speech
// entries. Returns true with `output` filled on the first hit.
bool MergedDictState::ApplySTTRapidResponse(absl::string_view sentence,
                                            std::string* output) const {
  CHECK(output);
  // Both lookups use the normalized text, so rule sources match regardless of the input's
  // normalization form.
  const std::string normalized =
      kelpicu::NormalizeN4M(sentence.data(), static_cast<int32_t>(sentence.size()));
  if (stt_rr_rules_ != nullptr && stt_rr_rules_->Lookup(normalized, output)) {
    VLOG(1) << "STT rapid response: " << nlp::LoggableText(sentence) << " -> "
            << nlp::LoggableText(*output);
    return true;
  }
  // The dictionary lookup is reached only when there are no rules or the rules gave no answer.
  if (LookupDictionarySTT(dict_, normalized, output)) {
    VLOG(1) << "STT: " << nlp::LoggableText(sentence) << " -> " << nlp::LoggableText(*output);
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Phrase-based road.

namespace {

// Translates the listed sentences one after another on a single decoder. Each result goes into its
// own slot in `outputs`.
void TranslateSentencesPBOneDecoder(const MergedDictState& state, PhraseDecoder* decoder,
                                    const std::vector<absl::string_view>& sentences,
                                    const std::vector<int32_t>& indices,
                                    std::vector<std::string>* outputs) {
  for (int32_t k : indices) {
    VLOG(1) << "Sentence #" << k << ": " << nlp::LoggableText(sentences[k]);
    (*outputs)[k] = state.TranslateSentencePB(decoder, sentences[k]);
    VLOG(1) << "PBMT trans: " << nlp::LoggableText((*outputs)[k]);
  }
}

}  // namespace

// Runs the phrase-based road for `indices`, either on one decoder or split into contiguous batches
// on the pool. Only the listed slots of `outputs` are written.
void MergedDictState::TranslateSentencesPB(const DecoderWorkerOption& option,
                                           const std::vector<absl::string_view>& sentences,
                                           const std::vector<int32_t>& indices,
                                           std::vector<std::string>* outputs) {
  CHECK(outputs);
  if (indices.empty()) return;
  // In the test expectations, NumDecoders returns 1 without a pool. With a pool it is capped by
  // max_decoders and the sentence count, e.g. max 3 and 2 sentences give 2.
  const int n = option.NumDecoders(static_cast<int>(indices.size()));
  if (n == 1) {
    if (option.create_decoders) {
      // A decoder built for this call is freed on return. Otherwise the state's first prebuilt
      // decoder is used.
      std::unique_ptr<PhraseDecoder> fresh = engines_.phrase_decoder(decoder_options_);
      CHECK(fresh != nullptr) << "a decoder built once from these options failed";
      TranslateSentencesPBOneDecoder(*this, fresh.get(), sentences, indices, outputs);
    } else {
      TranslateSentencesPBOneDecoder(*this, decoder_[0].get(), sentences, indices, outputs);
    }
    return;
  }
  // Several decoders on the pool, one batch each.
  CHECK_GT(n, 1);
  // These stay null unless create_decoders is set. In that case decoder_[i] supplies batch i, so
  // the state must hold at least n decoders.
  std::vector<std::unique_ptr<PhraseDecoder>> fresh(n);
  if (option.create_decoders) {
    for (int i = 0; i < n; ++i) {
      fresh[i] = engines_.phrase_decoder(decoder_options_);
      CHECK(fresh[i] != nullptr) << "a decoder built once from these options failed";
    }
  }
  // Each batch task counts down once, and Wait below blocks until all n have finished.
  absl::BlockingCounter counter(n);
  // Splits the indices into n near-equal runs, and the first `rest` runs take one extra. For 7
  // indices and n = 3, batch 2 and rest 1 give runs [0,3), [3,5) and [5,7).
  const size_t batch = indices.size() / n;
  const size_t rest = indices.size() % n;
  CHECK_GE(batch, 1u);
  size_t start = 0;
  for (int i = 0; i < n; ++i) {
    // Every run but the last must end before the list's end, and the last must end exactly on it.
    // This checks that the runs cover each index once.
    const size_t end = start + batch + (static_cast<size_t>(i) < rest ? 1 : 0);
    if (i < n - 1) {
      CHECK_LT(end, indices.size());
    } else {
      CHECK_EQ(end, indices.size());
    }
    PhraseDecoder* decoder = option.create_decoders ? fresh[i].get() : decoder_[i].get();
    // The task captures `sentences`, `indices` and `counter` by reference. That is valid only
    // because Wait below keeps them alive until every task is done.
    option.pool->Schedule([this, decoder, &sentences, &indices, outputs, &counter, start, end] {
      const std::vector<int32_t> mine(indices.begin() + start, indices.begin() + end);
      TranslateSentencesPBOneDecoder(*this, decoder, sentences, mine, outputs);
      counter.DecrementCount();
    });
    start = end;
  }
  // The call returns only after every batch has written its outputs.
  counter.Wait();
  // Fresh decoders are destroyed only after Wait, so no task still uses one. They are released
  // last-built first.
  for (int i = n - 1; i >= 0; --i) fresh[i].reset();
}

std::string PreprocessForPhraseRoad(ExtendedPreprocessor* preprocessor,
                                    absl::string_view src_lang_code, uint16_t options_version,
                                    int32_t language, absl::string_view todo,
                                    absl::string_view sentence) {
  std::string spaced;
  absl::string_view text = sentence;
  // `spaced` owns the spaced text so that the `text` view stays valid for the Preprocess call.
  if (IsCharacterSpacingLanguage(src_lang_code, options_version)) {
    spaced = SpaceOutCjkThai(sentence);
    text = spaced;
  }
  return OfflineDecoderBase::Preprocess(preprocessor, language, todo, text);
}

// Preprocesses the sentence, maps its tokens to the dictionary's internal tokens and ids, and
// decodes them. Sentences over kMaxPhraseSentenceWords words are decoded in consecutive parts.
std::string MergedDictState::TranslateSentencePB(PhraseDecoder* decoder,
                                                 absl::string_view sentence) const {
  const std::string preprocessed = PreprocessForPhraseRoad(
      preprocessor_.get(), src_lang_code_, decoder_options_version_, decoder->options().src_lang,
      decoder->mode_options().preproc_todo, sentence);
  VLOG(1) << "PBMT preproc: " << nlp::LoggableText(preprocessed);
  // Tokens are split on spaces and tabs, with empty tokens dropped.
  const std::vector<std::string> tokens =
      absl::StrSplit(preprocessed, absl::ByAnyChar(" \t"), absl::SkipEmpty());

  std::vector<std::string> internal_tokens;
  std::vector<int32_t> internal_ids;
  // Fills two parallel vectors, one internal token and one id per word.
  LookupSourceTokens(dict_, tokens, &internal_tokens, &internal_ids);
  // The decoder counts a sentence's words in 16 bits: a longer sentence is
  // decoded in consecutive parts of at most kMaxPhraseSentenceWords words.
  if (internal_tokens.size() <= kMaxPhraseSentenceWords) {
    return DecodePhraseWords(decoder, internal_tokens, internal_ids);
  }
  // For kMaxPhraseSentenceWords + 1 words, the parts hold kMaxPhraseSentenceWords words and then 1
  // word. Their outputs are joined with single spaces.
  std::string translation;
  for (size_t start = 0; start < internal_tokens.size(); start += kMaxPhraseSentenceWords) {
    const size_t end = std::min(internal_tokens.size(), start + kMaxPhraseSentenceWords);
    const std::string part = DecodePhraseWords(
        decoder, std::vector<std::string>(internal_tokens.begin() + start,
                                          internal_tokens.begin() + end),
        std::vector<int32_t>(internal_ids.begin() + start, internal_ids.begin() + end));
    // An empty part adds neither text nor a separator.
    if (part.empty()) continue;
    if (!translation.empty()) translation.push_back(' ');
    translation.append(part);
  }
  return translation;
}

// Decodes one part of at most kMaxPhraseSentenceWords words against a phrase table built from its
// ids. Returns the decoded pieces joined by spaces.
std::string MergedDictState::DecodePhraseWords(PhraseDecoder* decoder,
                                               const std::vector<std::string>& internal_tokens,
                                               const std::vector<int32_t>& internal_ids) const {
  std::vector<PhraseToken> inputs;
  inputs.reserve(internal_tokens.size());
  for (size_t k = 0; k < internal_tokens.size(); ++k) {
    // Each input carries its position within this part, so positions restart at 0 in every part.
    inputs.push_back({static_cast<int32_t>(k), internal_tokens[k]});
  }
  // The table is built from this part's ids only.
  const PhraseTable table = BuildPhraseTable(dict_, internal_ids);
  if (VLOG_IS_ON(2)) {
    std::string dump = "before: input sentence\n";
    for (size_t k = 0; k < inputs.size(); ++k) {
      absl::StrAppendFormat(&dump, "[%zu] input <%d, %s>\n", k, inputs[k].index,
                            std::string(inputs[k].text));
    }
    VLOG(2) << dump << "  Decode2()";
  }
  // The pieces' texts are joined in the order the decoder returns them.
  const std::vector<PhrasePiece> pieces = decoder->Decode(inputs, table, false);
  std::vector<absl::string_view> texts;
  texts.reserve(pieces.size());
  for (size_t k = 0; k < pieces.size(); ++k) {
    VLOG(2) << absl::StrFormat("[%zu] result src[%d,%d] => %s", k, pieces[k].source_start,
                               pieces[k].source_count, pieces[k].text);
    texts.push_back(pieces[k].text);
  }
  return absl::StrJoin(texts, " ");
}

// ---------------------------------------------------------------------------
// Neural road.

namespace {

// Chunks of one long sentence handed to the decoder at a time: enough for
// several batches on a pool, few enough that their results stay small.
constexpr size_t kChunksPerDecode = 64;

}  // namespace

// Derives the largest chunk, in pieces, that the length buckets allow. It asks for the longest
// bucketed length up to kMaxNeuralChunkPieces + 1, subtracts the "</s>" slot and clamps the result
// to the min and max chunk sizes. For example, min length 4, factor 0.7 and 4 buckets give 32,
// hence 31.
size_t MaxNeuralSentencePieces(const nlp::NMTDecoderOptions& options) {
  // The prepared length counts the pieces and "</s>".
  const int longest = morva_nmt::LongestBucketedLength(
      options.min_length(), options.log_length_factor(), options.num_buckets(),
      static_cast<int>(kMaxNeuralChunkPieces) + 1);
  // A longest length of 0 or 1 leaves no room for pieces, and the clamp then raises it to
  // kMinNeuralChunkPieces.
  const size_t pieces = longest > 1 ? static_cast<size_t>(longest - 1) : 0;
  return std::clamp(pieces, kMinNeuralChunkPieces, kMaxNeuralChunkPieces);
}

// Turns one preprocessed line and its decoder result into output text. If the projection fails or
// yields nothing, the line's own word pieces are returned as text.
std::string MergedDictState::NeuralOutputText(absl::string_view line,
                                              const offline::DecodeOut* decoded) const {
  const std::vector<std::string> pieces = absl::StrSplit(line, ' ', absl::SkipEmpty());
  std::vector<std::string> source_words;
  offline::DecodeOut projected;
  // Projects the alignment onto source words. It is skipped when the decoder gave no result for
  // this line.
  const bool projected_ok = decoded != nullptr &&
                            OfflineDecoderBase::ProjectAlignment(pieces, *decoded, &source_words,
                                                                 &projected);
  std::string text;
  if (projected_ok) {
    if (VLOG_IS_ON(1)) {
      VLOG(1) << "NMT decoder output: \n" << AlignmentDump(source_words, projected);
    }
    // Rapid-response rules may rewrite the projected tokens, e.g. the rule for "world" with bad
    // target "mundo" and good target "planeta" turns "hola mundo" into "hola planeta".
    if (nmt_rr_rules_ != nullptr &&
        nmt_rr_rules_->Apply(source_words.data(), static_cast<int>(source_words.size()),
                             &projected)) {
      VLOG(1) << "NMT rapid response applied: \n" << AlignmentDump(source_words, projected);
    }
    text = absl::StrJoin(projected.tokens, " ");
  }
  // Copying the source applies both to a failed projection and to an empty projected output.
  if (text.empty()) {
    VLOG(1) << "NMT output is empty. Copy the source.";
    text = OfflineDecoderBase::WordpiecesToText(line);
  }
  return text;
}

// Decodes the chunks of one long sentence in groups of up to kChunksPerDecode. The non-empty chunk
// texts are joined with single spaces, in chunk order.
std::string MergedDictState::TranslateLongSentenceNMT(
    ThreadPool* pool, const std::vector<absl::string_view>& chunks) {
  std::string translation;
  for (size_t start = 0; start < chunks.size(); start += kChunksPerDecode) {
    const size_t end = std::min(chunks.size(), start + kChunksPerDecode);
    // Copies the chunk views into strings, since Decode takes a vector of strings.
    const std::vector<std::string> group(chunks.begin() + start, chunks.begin() + end);
    std::vector<std::unique_ptr<offline::DecodeOut>> decode_outs;
    nmt_decoder_->Decode(group, pool, &decode_outs);
    // Each chunk must get exactly one result, matched to it by position.
    CHECK_EQ(decode_outs.size(), group.size());
    for (size_t k = 0; k < group.size(); ++k) {
      const std::string text = NeuralOutputText(group[k], decode_outs[k].get());
      if (text.empty()) continue;
      if (!translation.empty()) translation.push_back(' ');
      translation.append(text);
    }
  }
  return translation;
}

// Preprocesses each listed sentence and cuts it to at most max_pieces pieces. Sentences that need
// several chunks are translated at once on their own, and the rest share one Decode call.
void MergedDictState::TranslateSentencesNMT(ThreadPool* pool,
                                            const std::vector<absl::string_view>& sentences,
                                            const std::vector<int32_t>& indices,
                                            std::vector<std::string>* outputs) {
  CHECK(outputs);
  if (indices.empty()) return;
  // Computed once per call from the neural options.
  const size_t max_pieces = MaxNeuralSentencePieces(nmt_options_);
  // Sentences within the model's lengths go to the decoder together; a
  // longer one is translated on its own, in chunks of at most max_pieces
  // pieces, so that the work per sentence stays bounded.
  std::vector<std::string> processed;
  std::vector<int32_t> whole;
  processed.reserve(indices.size());
  whole.reserve(indices.size());
  for (int32_t i : indices) {
    std::string line = OfflineDecoderBase::Preprocess(preprocessor_.get(), nmt_options_.src_lang(),
                                                      nmt_options_.preproc_todo(), sentences[i]);
    // One chunk means the sentence fits the model's lengths as it is.
    const std::vector<absl::string_view> chunks = morva_nmt::CutSourceLine(line, max_pieces);
    // A long sentence's output is filled here. It is never added to `whole`, so the shared batch
    // skips it.
    if (chunks.size() > 1) {
      VLOG(1) << "Sentence #" << i << " is translated in " << chunks.size() << " chunks of at most "
              << max_pieces << " pieces.";
      (*outputs)[i] = TranslateLongSentenceNMT(pool, chunks);
      VLOG(1) << "NMT trans: " << nlp::LoggableText((*outputs)[i]);
      continue;
    }
    // `processed` and `whole` grow together, so processed[k] is the line for sentence whole[k].
    processed.push_back(std::move(line));
    whole.push_back(i);
  }
  if (whole.empty()) return;
  // Reached only when at least one sentence fit in a single chunk.
  std::vector<std::unique_ptr<offline::DecodeOut>> decode_outs;
  nmt_decoder_->Decode(processed, pool, &decode_outs);
  // Results are matched to lines by position, one result per line.
  CHECK_EQ(decode_outs.size(), processed.size());
  for (size_t k = 0; k < whole.size(); ++k) {
    const int32_t i = whole[k];
    VLOG(1) << "Sentence #" << i << ": " << nlp::LoggableText(sentences[i]);
    VLOG(1) << "NMT preproc: " << nlp::LoggableText(processed[k]);
    (*outputs)[i] = NeuralOutputText(processed[k], decode_outs[k].get());
    VLOG(1) << "NMT trans: " << nlp::LoggableText((*outputs)[i]);
  }
}

}  // namespace translating::native_app::mergeddict
