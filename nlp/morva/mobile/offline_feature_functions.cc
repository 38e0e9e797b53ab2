/*
 * Implements two feature functions of the phrase decoder. OfflineLM resolves one model setup per
 * target language at construction and picks the chart's language in SetChart. InitState maps every
 * target phrase to word ids and empties the n-gram cache and memo. Score joins the history named
 * by the old state with the edge's ids, looks up each new n-gram, and stores the cache number of
 * the new history as the new state. OfflineDistortionPenalty keeps all of its state in one 64-bit
 * word, which Step unpacks, updates and repacks.
 */
#include "nlp/morva/mobile/offline_feature_functions.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "absl/strings/str_join.h"
#include "base/logging.h"
#include "i18n/languages/internal/languages.h"
#include "nlp/common/internal/thumbprint.h"
#include "nlp/morva/mt/ff_spec_extensions.pb.h"
#include "nlp/morva/nlp/config.h"

namespace morva_mt {

// ---- n-gram cache -----------------------------------------------------------

size_t NgramCache::Hash::operator()(const Ngram& ids) const {
  // Thumbprint of each possible lowest byte, computed once.
  static const std::array<uint32_t, 256>* const kByteHashes = [] {
    auto* table = new std::array<uint32_t, 256>();
    for (int b = 0; b < 256; ++b) {
      const char byte = static_cast<char>(b);
      (*table)[b] = static_cast<uint32_t>(Thumbprint(&byte, 1, 0));
    }
    return table;
  }();
  uint32_t h = 0;
  // This is an XOR of the hashes of the lowest bytes, so order does not matter and equal low bytes
  // cancel: {1, 257} and {} both hash to 0.
  for (uint32_t id : ids) h ^= (*kByteHashes)[id & 0xFF];
  return h;
}

void NgramCache::NgramToState(const Ngram& ids, uint64_t* state) {
  CHECK(state != nullptr);
  auto it = ngram_to_state_.find(ids);
  if (it == ngram_to_state_.end()) {
    it = ngram_to_state_.emplace(ids, state_to_ngram_.size()).first;
    // A new sequence is numbered by the current count, so numbers stay dense. Its map key keeps a
    // fixed address through rehashing, so this pointer stays valid until Reset.
    state_to_ngram_.push_back(&it->first);
  }
  *state = it->second;
  CHECK_EQ(state_to_ngram_.size(), ngram_to_state_.size());
}

bool NgramCache::StateToNgram(uint64_t state, Ngram* ngram) const {
  CHECK(ngram != nullptr);
  if (state >= state_to_ngram_.size()) return false;
  *ngram = *state_to_ngram_[state];
  return true;
}

void NgramCache::Reset() {
  ngram_to_state_.clear();
  state_to_ngram_.clear();
}

// ---- language model -----------------------------------------------------------

OfflineLM::OfflineLM(const FFSpec_FF& spec) : FeatureFunction(spec) {
  for (const FFSpec::FF::Config& entry : spec_.config()) {
    const FFOfflineLmSpec& spec = entry.GetExtension(offline_lm_spec);
    const int language = morva_nlp::Config(entry.label()).target_language();
    // Only the first entry for each target language is used; a repeat is skipped before any of its
    // fields is checked.
    auto [it, inserted] = setups_.try_emplace(language);
    if (!inserted) continue;
    LmSetup* setup = &it->second;
    CHECK(spec.has_lm_file() ^ spec.has_lm_pointer());
    if (spec.has_lm_file()) LOG(FATAL) << "No file support for mobile";
    const size_t pointer_bytes = spec.lm_pointer().size();
    CHECK_EQ(sizeof(void*), pointer_bytes);
    std::memcpy(&setup->lm, spec.lm_pointer().data(), sizeof(void*));
    CHECK(setup->lm != nullptr);
    const ProdLMMetaData metadata = setup->lm->metadata();
    const uint32_t max_order = static_cast<uint32_t>(metadata.maxorder());
    setup->ngram_order = max_order;
    // The order defaults to the model's maximum; a smaller order may be asked for, and a larger
    // one is fatal.
    if (spec.has_ngram_order()) {
      CHECK_LE(spec.ngram_order(), max_order);
      setup->ngram_order = spec.ngram_order();
    }
    CHECK(metadata.has_fingerprint_vocabinfo());
    setup->word_ids = std::make_unique<WordIdSimpleFingerprintMap>();
    CHECK(setup->word_ids->Initialize(metadata.fingerprint_vocabinfo()))
        << "Initialization failed.";
    LOG(INFO) << "offline lm loaded for language: "
              << i18n::languages::LanguageName(static_cast<i18n::languages::Language>(language));
  }
  setup_ = nullptr;
  ngram_cache_ = std::make_unique<NgramCache>();
}

void OfflineLM::SetChart(const Chart& chart) {
  const int language = chart.pt().config.target_language();
  const std::map<int, LmSetup>& m = setups_;
  auto it = m.find(language);
  // find on a const map never inserts, so an unknown language is fatal.
  CHECK(it != m.end()) << "Map key not found: " << language;
  setup_ = &it->second;
}

void OfflineLM::InitState(const Chart& chart, uint64_t* state) {
  CHECK(setup_ != nullptr);
  word_ids_.clear();
  for (const auto& [src, targets] : chart.pt()) {
    for (const auto& [trg, score] : targets) {
      // The ids are keyed by the phrase's address, so they serve only edges of this chart's phrase
      // table.
      std::vector<uint32_t>& ids = word_ids_[&trg];
      ids.clear();
      for (const std::string& word : trg.words) ids.push_back(setup_->word_ids->WordId(word));
    }
  }
  // The end edge's target gets the fixed id list {1} instead of a vocabulary look-up.
  word_ids_[chart.end_edge().trg] = {1};
  ngram_cache_->Reset();
  memo_.Clear();
  // Because the cache was just reset, history {0} gets number 0. Order 1 keeps no history and
  // leaves *state as it was.
  if (setup_->ngram_order > 1) ngram_cache_->NgramToState({0}, state);
}

OfflineLM::MemoValue OfflineLM::Lookup(const uint32_t* ids, int length) {
  MemoKey key;
  // Only n-grams of up to four ids fit a key. Unused slots stay 0, and the length tells [7] apart
  // from [7, 0].
  const bool memoised = length <= 4;
  if (memoised) {
    for (int i = 0; i < length; ++i) key.ids[i] = ids[i];
    key.length = static_cast<uint32_t>(length);
    if (const MemoValue* known = memo_.Find(key)) return *known;
  }
  MemoValue value;
  int matched = 0;
  float score = 0;
  if (setup_->lm->Lookup(ids, length, &matched, &score) && matched > 0) {
    value.matched = std::min(matched, length);
    value.score = score;
  }
  // Otherwise (including a look-up that reports a match without words) the
  // n-gram counts as not found.
  if (memoised) memo_.Insert(key, value);
  return value;
}

FFValues OfflineLM::Score(const uint64_t* old_states, const FFContext& context, int mode,
                          uint64_t* new_state) {
  const uint32_t n = setup_->ngram_order;
  history_.clear();
  if (n > 1) {
    NgramCache::Ngram& word_ids = history_;
    // The old state must be a number that this sentence's cache gave out; order 1 leaves the
    // history empty.
    CHECK(ngram_cache_->StateToNgram(*old_states, &word_ids));
  }
  const size_t history_length = history_.size();
  CHECK_LT(history_length, setup_->ngram_order);
  const ChartEdge& edge = *context.edge;
  auto iter = word_ids_.find(edge.trg);
  CHECK(iter != word_ids_.end()) << "SRC: " << absl::StrJoin(*edge.src, " ")
                                 << " TRG: " << absl::StrJoin(edge.trg->words, " ")
                                 << " SPAN: " << edge.start << " " << edge.end;
  ids_ = history_;
  ids_.insert(ids_.end(), iter->second.begin(), iter->second.end());

  float lm = 0;
  float backoff = 0;
  float missing = 0;
  const size_t total = ids_.size();
  // Each pass scores the n-gram that ends at the i-th id and holds at most n ids. For order 3,
  // history [0] and edge ids [x, y], ids_ is [0, x, y], and i = 2 and i = 3 look up [0, x] and [0,
  // x, y].
  for (size_t i = history_length + 1; i <= total; ++i) {
    const size_t start = i > n ? i - n : 0;
    const int length = static_cast<int>(i - start);
    const MemoValue answer = Lookup(ids_.data() + start, length);
    if (answer.matched > 0) {
      lm += answer.score;
    } else {
      missing += 1.0f;
    }
    // Words the model did not match count as backoff, so an n-gram that is not found adds its
    // whole length.
    backoff += static_cast<float>(length - answer.matched);
  }
  if (n > 1) {
    const size_t keep = std::min<size_t>(n - 1, total);
    // The last order - 1 ids become the next history: [0, x, y] keeps [x, y], which the cache
    // numbers next.
    history_.assign(ids_.end() - keep, ids_.end());
    ngram_cache_->NgramToState(history_, new_state);
  }
  return FFValues{lm, backoff, missing};
}

// ---- distortion ---------------------------------------------------------------

float OfflineDistortionPenalty::Step(uint64_t state, int a_in, int b_in, uint64_t* next) {
  const int64_t a = static_cast<uint16_t>(a_in);
  const int64_t b = static_cast<uint16_t>(b_in);
  const int64_t last = static_cast<int64_t>(state & 0xFFFF);
  int64_t frontier = static_cast<int64_t>((state >> 16) & 0xFFFF);
  uint64_t window = state >> 32;
  if (a == b) {
    *next = state;
    return 0.0f;
  }
  float value;
  // Starting at the frontier is free. Starting before the end of the last span pays 2 * (b - a).
  // When 1 <= last <= frontier, the cost is counted from the frontier; otherwise it is counted
  // from the end of the last span.
  if (a == frontier) {
    value = 0.0f;
  } else if (a < last) {
    value = static_cast<float>(2 * (b - a));
  } else if (1 <= last && last <= frontier) {
    value = static_cast<float>(2 * (b - frontier));
  } else {
    value = static_cast<float>(2 * (b - last));
  }
  // Bit k of the window marks position frontier + k as covered. A span after the frontier sets its
  // bits: from last 2 and frontier 2, the span [3, 5) sets 0b11 << 1, giving window 6. Bits past
  // 32 are cut.
  if (a > frontier) {
    const int64_t length = b - a;
    const int64_t shift = a - frontier;
    uint64_t mask = length >= 64 ? ~0ULL : (length <= 0 ? 0 : (1ULL << length) - 1);
    mask = shift >= 64 ? 0 : mask << shift;
    window = (window | mask) & 0xFFFFFFFFULL;
  } else if (a == frontier && frontier < b) {
    const int64_t length = b - a;
    window = length >= 64 ? 0 : window >> length;
    frontier = b;
  }
  // Covered positions just after the frontier are absorbed into it: window 3 at frontier 3 becomes
  // window 0 at frontier 5.
  while ((window & 1) != 0) {
    window >>= 1;
    frontier += 1;
  }
  *next = (window << 32) | (static_cast<uint64_t>(frontier & 0xFFFF) << 16) |
          static_cast<uint64_t>(b & 0xFFFF);
  return value;
}

FFValues OfflineDistortionPenalty::Score(const uint64_t* prev_state, const FFContext& context,
                                         int mode, uint64_t* new_state) {
  return FFValues{Step(*prev_state, context.edge->start, context.edge->end, new_state)};
}

REGISTER_FEATURE_FUNCTION(OfflineLM, "OfflineLM", "OFFLINE_LM");
REGISTER_FEATURE_FUNCTION(OfflineDistortionPenalty, "OfflineDistortionPenalty",
                          "OFFLINE_DISTORTION");

}  // namespace morva_mt
