/*
 * Runs a beam search over a Chart. The constructor creates each named feature function and indexes
 * the configs by label. Init finds the config for the chart's language pair, lays out every
 * hypothesis's values and state words across the feature functions, picks the jump width, builds
 * rest costs and puts the "<S>" hypothesis into stack 0. Decode takes the stack with the fewest
 * covered words, expands its entries into larger stacks, prunes, and erases it, until only full
 * coverage is left. Finalize then adds the "</S>" edge, and BestPath follows parents back from the
 * goal. The calls must come in that order: Init, Decode, BestPath.
 */
#include "nlp/morva/mt/decoder.h"

#include <algorithm>
#include <limits>
#include <new>
#include <vector>

#include "absl/strings/str_join.h"
#include "base/logging.h"
#include "nlp/morva/mt/leap.h"

// Quiet fatal check with the condition text as the search states it.
#define MT_QCHECK(condition, text) \
  if (__builtin_expect(!(condition), 0)) LOG(QFATAL).AppendCheckFailure(text)

namespace morva_mt {
namespace {

constexpr uint64_t kMurmurMul = 0xc6a4a7935bd1e995ULL;
constexpr int kMurmurShift = 47;

// Folds the word count and then each word, so equal state words always give equal values, in every
// process.
uint64_t MixWords(const uint64_t* words, int n) {
  uint64_t x = static_cast<uint64_t>(n);
  for (int i = 0; i < n; ++i) {
    uint64_t k = words[i];
    k *= kMurmurMul;
    k ^= k >> kMurmurShift;
    k *= kMurmurMul;
    x ^= k;
    x *= kMurmurMul;
  }
  x ^= x >> kMurmurShift;
  x *= kMurmurMul;
  x ^= x >> kMurmurShift;
  return x;
}

}  // namespace

namespace {

// Moves *b to the end of *pending. When that needs memory there is none of,
// *b stays where it is and is released with its owner, which then reaches
// further back recursively (a destructor must not throw).
void Defer(BackPtrPtr* b, std::vector<BackPtrPtr>* pending) noexcept {
  try {
    pending->push_back(std::move(*b));
  } catch (const std::bad_alloc&) {
  }
}

}  // namespace

// Releases the parent chain with a loop rather than with nested destructors, one per step of the
// path. Defer moves a parent out and leaves it null, so when a hypothesis dies its own destructor
// returns at once.
TransHyp::~TransHyp() {
  if (parent == nullptr) return;
  std::vector<BackPtrPtr> pending;
  Defer(&parent, &pending);
  while (!pending.empty()) {
    BackPtrPtr b = std::move(pending.back());
    pending.pop_back();
    // Another owner keeps b alive: dropping this reference is all.
    if (b.use_count() != 1) continue;
    for (HypPtr& h : b->hyps) {
      if (h.use_count() == 1 && h->parent != nullptr) Defer(&h->parent, &pending);
    }
    // b and its last hypotheses die here without reaching further back.
  }
}

Decoder::Decoder(const DecoderSpec& spec) {
  // CopyFrom, not the message's copy constructor: that one loses the fields
  // it has copied when a later allocation fails.
  spec_.CopyFrom(spec);
  for (const FFSpec::FF& ff : spec_.ffspec().ff()) {
    functions_[ff.name()] = FeatureFunctionRegisterer::Create(ff.name(), ff);
  }
  // Each config's limits are checked once here. Two configs whose labels make equal Config keys
  // are fatal.
  for (const DecoderSpec::Config& config : spec_.config()) {
    MT_QCHECK(0 <= config.max_jump_width(), "0 <= config.max_jump_width()");
    MT_QCHECK(0 < config.beamsize_cardinality(), "0 < config.beamsize_cardinality()");
    MT_QCHECK(0 < config.beamsize_coverage(), "0 < config.beamsize_coverage()");
    MT_QCHECK(config_map_.emplace(morva_nlp::Config(config.label()), &config).second,
              "config_map_.emplace(Config(config.label()), &config).second");
  }
}

Decoder::~Decoder() {
  goal_.reset();
  stacks_.clear();
}

// Sized by the layout SetUp computes, so hypotheses made before SetUp would have empty arrays.
HypPtr Decoder::NewHyp() const {
  auto hyp = std::make_shared<TransHyp>();
  hyp->values.assign(num_values_, 0.0f);
  hyp->states.assign(num_state_words_, 0);
  return hyp;
}

// Hashes only the recombination words of each slice, and chains each slice's hash with the running
// value.
uint64_t Decoder::StateHash(const TransHyp& hyp) const {
  uint64_t h = 0;
  for (const Slice& slice : slices_) {
    const uint64_t s = MixWords(hyp.states.data() + slice.first, slice.size);
    const uint64_t pair[2] = {s, h};
    h = MixWords(pair, 2);
  }
  return h;
}

void Decoder::Init(const Chart* chart, morva_nlp::Census* census) {
  timer_.Start();
  goal_.reset();
  chart_ = chart;
  MT_QCHECK(0 < chart_->Backbone().size(), "0 < chart_->Backbone().size()");
  // The backbone has N + 1 nodes for N words, so n_ is the word count and also the key of the
  // full-coverage stack.
  n_ = static_cast<int32_t>(chart_->Backbone().size()) - 1;
  census_ = census != nullptr ? census : &own_census_;

  HypPtr initial = SetUp();

  auto b = std::make_shared<BackPtr>();
  b->coverage = Coverage::None(n_);
  b->covered = 0;
  b->hyps.push_back(initial);
  // A search that an exception interrupted left its stacks behind.
  stacks_.clear();
  // Seed entry: 0 words covered, the empty coverage, and the initial state's hash.
  stacks_[0][b->coverage][StateHash(*initial)] = b;
}

HypPtr Decoder::SetUp() {
  const morva_nlp::Config& key = chart_->pt().config;
  auto found = config_map_.find(key);
  CHECK(found != config_map_.end()) << "Map key not found: " << key.label();
  config_ = found->second;

  // The zones must exist before ChooseJumpWidth, which asks rift_.Allows about pairs of positions.
  rift_.Build(chart_->rift(), chart_->wall());
  morva_base::BeginLap(&timer_, &leap_lap_);
  jump_width_ = ChooseJumpWidth(*chart_, *config_,
                                [this](int i, int j) { return rift_.Allows(i, j); });
  rift_.set_jump_width(jump_width_);
  morva_base::EndLap(&timer_, &leap_lap_);
  morva_nlp::RecordLap("Decoder/Leap", leap_lap_, census_);
  census_->Get<morva_nlp::Tracker<int>>("Decoder/JumpWidth")->Add(jump_width_);

  num_values_ = 0;
  num_state_words_ = 0;
  ffs_.clear();
  slices_.clear();
  int32_t value_offset = 0;
  for (const FF& ff_pb : config_->ff()) {
    auto f = functions_.find(ff_pb.name());
    CHECK(f != functions_.end()) << "Map key not found: " << ff_pb.name();
    FeatureFunction* fn = f->second.get();
    fn->SetChart(*chart_);
    fn->set_value_offset(value_offset);
    Entry ff;
    ff.ptr = fn;
    ff.state_size = fn->GetStateSize();
    ff.value_size = fn->GetValueSize();
    ff.kind = fn->GetContextKind();
    ff.batch = fn->IsBatch();
    const int32_t recombination = fn->GetRecombinationSize();
    // A slice grows while each function hashes all of its state words, since the next function's
    // words then follow directly. Example: A with 3 of 3 and D with 2 of 2 give one slice {0, 5}.
    // A function that hashes fewer words than it keeps opens a new slice at its own offset.
    if (slices_.empty() || recombination < ff.state_size) {
      slices_.push_back(Slice{num_state_words_, 0});
    }
    slices_.back().size += recombination;
    // Each weight goes with one value of the function.
    MT_QCHECK(ff_pb.weights_size() == ff.value_size, "ff_pb.weights_size() == ff.value_size");
    for (double w : ff_pb.weights()) ff.weights.push_back(static_cast<float>(w));
    num_state_words_ += ff.state_size;
    num_values_ += ff.value_size;
    value_offset += ff.value_size;
    ffs_.push_back(std::move(ff));
  }

  // The initial hypothesis (the "<S>" edge).
  HypPtr initial = NewHyp();
  initial->edge = &chart_->begin_edge();
  initial->score = 0;
  initial->frontier = 0;
  // Every function adds its weighted edge costs here, and rest_cost_ is built from the sum.
  EdgeCosts edge_costs;
  int32_t state_offset = 0;
  for (size_t i = 0; i < ffs_.size(); ++i) {
    const Entry& ff = ffs_[i];
    ff.ptr->InitState(*chart_, initial->states.data() + state_offset);
    const auto& weights = config_->ff(static_cast<int>(i)).weights();
    ff.ptr->AddEdgeCosts(absl::MakeConstSpan(weights.data(), weights.size()), *chart_,
                         &edge_costs);
    state_offset += ff.state_size;
  }

  // The chart's feature list must match the config's in order, name and value count.
  MT_QCHECK(chart_->FFs().size() == ffs_.size(), "chart_->FFs().size() == ffs_.size()");
  for (size_t i = 0; i < ffs_.size(); ++i) {
    MT_QCHECK(chart_->FFs()[i].name() == ffs_[i].ptr->GetFFName(),
              "chart_->FFs()[i].name() == ffs_[i].ptr->GetFFName()");
    MT_QCHECK(chart_->FFs()[i].weights_size() == ffs_[i].ptr->GetValueSize(),
              "chart_->FFs()[i].weights_size() == ffs_[i].ptr->GetValueSize()");
  }
  rest_cost_.Build(*config_, *chart_, &edge_costs);
  return initial;
}

void Decoder::Decode() {
  morva_base::BeginLap(&timer_, &decode_lap_);
  // One heap per covered-word count. Each starts at minus infinity, so top() is defined and every
  // hypothesis passes until scores are pushed.
  heaps_.assign(n_ + 1, MinHeap());
  for (MinHeap& heap : heaps_) heap.push(-std::numeric_limits<float>::infinity());
  uint64_t before = 0;
  uint64_t after = 0;

  // Loops while any stack other than the full-coverage one remains. Keys grow by phrase length, so
  // begin() is always the smallest unexpanded count.
  while (stacks_.size() > stacks_.count(n_)) {
    auto first = stacks_.begin();
    const int32_t k = first->first;
    int64_t added = 0;
    for (auto& [coverage, states] : first->second) {
      for (auto& [hash, b] : states) {
        const TransHyp& h = *b->hyps.front();
        // Sets the zone state from this entry's coverage, its frontier and the last source word of
        // its edge.
        rift_.SetState(&coverage, h.frontier, h.edge->end - 1);
        added += Expand(k, coverage, b);
      }
    }
    bool flag = false;
    const int64_t pruned = PruneStacks(k, &flag);
    if (config_->release_expanded()) ReleaseStack(&first->second);
    // The flag set by pruning asks the feature functions to update the states of every later
    // stack.
    if (flag) DispatchStateUpdate(k);
    before += static_cast<uint64_t>(added);
    after += static_cast<uint64_t>(added - pruned);
    stacks_.erase(first);
  }

  goal_ = std::make_shared<BackPtr>();
  // A chart without a complete path leaves no full-coverage hypothesis: the
  // goal stays empty and BestPath returns nothing.
  if (!stacks_.empty() && !stacks_.begin()->second.empty()) {
    // The one remaining stack holds the full coverage. Finalize turns each of its recombined
    // states into a goal hypothesis.
    Finalize(&stacks_.begin()->second.begin()->second);
  }
  stacks_.clear();

  morva_base::EndLap(&timer_, &decode_lap_);
  morva_nlp::RecordLap("Decoder/Decode", decode_lap_, census_);
  census_->Get<morva_nlp::Tracker<unsigned int>>("Decoder/NumHypsBeforePruning")
      ->Add(static_cast<unsigned int>(before));
  census_->Get<morva_nlp::Tracker<unsigned int>>("Decoder/NumHypsAfterPruning")
      ->Add(static_cast<unsigned int>(after));
}

int Decoder::Expand(int32_t k, const Coverage& coverage, const BackPtrPtr& b) {
  MT_QCHECK(!b->hyps.empty(), "!backptr->empty()");
  const TransHyp& p = *b->hyps.front();
  const int32_t w = jump_width_;
  const int32_t last_end = p.edge->end;
  const int32_t m = std::min(p.frontier, last_end);
  // Example: w = 2, frontier 3, last_end 5 give m = 3, from = max(3, 5 - 2) = 3 and to = min(6,
  // n_).
  const int32_t from = std::max<int64_t>(m, int64_t{last_end} - w);
  const int32_t to = static_cast<int32_t>(std::min<int64_t>(int64_t{m} + w + 1, n_));
  const auto& backbone = chart_->Backbone();
  const std::vector<int>& max_len = chart_->max_len();
  int inserted = 0;

  for (int32_t f = from; f < to; ++f) {
    if (!rift_.CanStart(f)) continue;
    int32_t len = 0;
    while (len < max_len[f] && rift_.CanReach(f, len)) ++len;
    if (len == 0) continue;
    // The coverage after a phrase and its rest cost depend only on the
    // phrase's length (every edge here starts at f); the chart lists a
    // start's edges grouped by length, so each is computed once per group.
    Coverage work;
    int32_t work_length = -1;
    bool within_blocks = false;
    float rest = 0.0f;
    for (const Chart::Edge* edge : backbone[f]->out_edges()) {
      const ChartEdge& e = edge->data();
      const int32_t n = e.end - e.start;
      if (n > len) continue;
      if (n != work_length) {
        work = coverage;
        work.Cover(f, f + n);
        work_length = n;
        // A group whose coverage has more covered runs than max_blocks produces no hypotheses at
        // all.
        within_blocks = work.runs() <= config_->max_blocks();
        if (within_blocks) rest = rest_cost_.Estimate(work, e.end);
      }
      if (within_blocks) {
        HypPtr q = NewHyp();
        q->score = p.score;
        q->edge = &e;
        q->parent = b;
        // The frontier moves only when the phrase starts at it; a phrase further on leaves a gap
        // behind.
        q->frontier = f == p.frontier ? e.end : p.frontier;
        ScoreStep(q.get(), p, 1);
        q->score += rest;
        const int32_t j = k + n;
        MinHeap& heap = heaps_[j];
        // A score below the heap's minimum is dropped. In pruning mode 3 and above the heap keeps
        // only the beamsize_cardinality times heap_factor best scores, so its minimum rises as the
        // stack fills.
        if (!(q->score < heap.top())) {
          if (config_->pruning_mode() >= 3) {
            heap.push(q->score);
            const uint64_t limit = static_cast<uint64_t>(config_->beamsize_cardinality()) *
                                   static_cast<uint64_t>(std::max(0, config_->heap_factor()));
            if (heap.size() > limit) heap.pop();
          }
          // The frontier skips positions already covered after the phrase, at most w of them.
          for (int32_t step = 0; step < w && q->frontier < n_ && work[q->frontier]; ++step) {
            q->frontier += 1;
          }
          // The key is the covered-word count, then the coverage, then the state hash; hypotheses
          // equal on all three recombine in one BackPtr.
          BackPtrPtr& slot = stacks_[j][work][StateHash(*q)];
          Recombine(q, &slot, work, j, false);
          ++inserted;
        }
      }
    }
  }
  return inserted;
}

// Mode 1 scores every function; other modes score only batch functions. Only context kinds 0 and 1
// are scored, and kind 1 also sees the parent's edge. A parent without state words passes null old
// states. Values are added raw to q->values and times their weights to q->score.
void Decoder::ScoreStep(TransHyp* q, const TransHyp& p, int mode) {
  int32_t value_cursor = 0;
  int32_t state_cursor = 0;
  for (const Entry& ff : ffs_) {
    if ((mode == 1 || ff.batch) && (ff.kind == 0 || ff.kind == 1)) {
      FFContext context;
      context.edge = q->edge;
      if (ff.kind == 1) context.parent = p.edge;
      const uint64_t* old_states =
          p.states.size() >= static_cast<size_t>(state_cursor + ff.state_size)
              ? p.states.data() + state_cursor
              : nullptr;
      const FFValues values =
          ff.ptr->Score(old_states, context, mode, q->states.data() + state_cursor);
      CHECK_GE(values.size(), static_cast<size_t>(ff.value_size)) << ff.ptr->GetFFName();
      for (int32_t i = 0; i < ff.value_size; ++i) {
        q->score += values[i] * ff.weights[i];
        q->values[value_cursor + i] += values[i];
      }
    }
    value_cursor += ff.value_size;
    state_cursor += ff.state_size;
  }
}

// The first hypothesis for a key creates the BackPtr. Later ones are appended, and a swap keeps
// the best score at the front. Expand passes drop as false, so it keeps every hypothesis.
void Decoder::Recombine(const HypPtr& q, BackPtrPtr* slot, const Coverage& coverage,
                        int32_t key, bool drop) {
  if (*slot == nullptr) {
    *slot = std::make_shared<BackPtr>();
    (*slot)->coverage = coverage;
    (*slot)->covered = key;
    (*slot)->hyps.reserve(2);
    (*slot)->hyps.push_back(q);
    return;
  }
  std::vector<HypPtr>& hyps = (*slot)->hyps;
  hyps.push_back(q);
  if (q->score > hyps.front()->score) std::swap(hyps.front(), hyps.back());
  if (config_->single_best_decoding_only() && drop) hyps.pop_back();
}

// Each state entry becomes one goal hypothesis that extends its best with the "</S>" edge, and
// entries are erased as they are read. Mode 2 runs only for pruning modes above 2, then the batch
// hooks, then mode 3 for every goal. In single-best decoding only the highest score is kept, at
// the front.
void Decoder::Finalize(StateMap* map) {
  for (auto it = map->begin(); it != map->end(); map->erase(it++)) {
    const BackPtrPtr& b = it->second;
    const TransHyp& best = *b->hyps.front();
    HypPtr q = NewHyp();
    q->score = best.score;
    q->edge = &chart_->end_edge();
    q->parent = b;
    ScoreStep(q.get(), best, 1);
    goal_->hyps.push_back(q);
  }
  if (config_->pruning_mode() > 2) {
    for (const HypPtr& q : goal_->hyps) ScoreStep(q.get(), *q->parent->hyps.front(), 2);
  }
  bool flag = false;
  CallBatchHooks(&flag);
  for (const HypPtr& q : goal_->hyps) ScoreStep(q.get(), *q->parent->hyps.front(), 3);
  if (config_->single_best_decoding_only()) {
    std::vector<HypPtr>& hyps = goal_->hyps;
    while (hyps.size() > 1) {
      if (hyps.back()->score > hyps.front()->score) std::swap(hyps.front(), hyps.back());
      hyps.pop_back();
    }
  }
  for (const Entry& ff : ffs_) ff.ptr->Report(census_);
}

void Decoder::CallBatchHooks(bool* flag) {
  for (const Entry& ff : ffs_) ff.ptr->BeginBatch(flag);
  for (const Entry& ff : ffs_) ff.ptr->EndBatch(flag);
}

// Replaces each hypothesis with a copy that has no state words and zeroed values, but keeps the
// edge, parent, score and frontier that BestPath and later expansion read.
void Decoder::ReleaseStack(CoverageMap* stack) {
  for (auto& [coverage, states] : *stack) {
    for (auto& [hash, b] : states) {
      for (HypPtr& h : b->hyps) {
        auto copy = std::make_shared<TransHyp>();
        copy->edge = h->edge;
        copy->parent = h->parent;
        copy->score = h->score;
        copy->frontier = h->frontier;
        copy->values.assign(num_values_, 0.0f);
        h = std::move(copy);
      }
    }
  }
}

// Collects a child and parent pair of state pointers for every hypothesis in the later stacks.
// Each function receives them at its own offset, and then they move on by its state size for the
// next function.
void Decoder::DispatchStateUpdate(int32_t after_key) {
  std::vector<uint64_t*> locations;
  for (auto it = stacks_.upper_bound(after_key); it != stacks_.end(); ++it) {
    for (auto& [coverage, states] : it->second) {
      for (auto& [hash, b] : states) {
        for (HypPtr& h : b->hyps) {
          TransHyp& parent = *h->parent->hyps.front();
          // Released parents keep no state words; their children are skipped.
          if (parent.states.size() < static_cast<size_t>(num_state_words_)) continue;
          locations.push_back(h->states.data());
          locations.push_back(parent.states.data());
        }
      }
    }
  }
  for (const Entry& ff : ffs_) {
    ff.ptr->UpdateStates(locations, census_);
    for (uint64_t*& location : locations) location += ff.state_size;
  }
}

// Walks front hypotheses from the goal's "</S>" step back to the "<S>" step, whose parent is null.
// Reversing gives source order of the search, begin edge first, and an empty result when no full
// path was found.
std::vector<PathStep> Decoder::BestPath() const {
  MT_QCHECK(config_->single_best_decoding_only(), "config_->single_best_decoding_only()");
  std::vector<PathStep> path;
  if (goal_ == nullptr || goal_->hyps.empty()) return path;
  const BackPtr* b = goal_.get();
  while (b != nullptr && !b->hyps.empty()) {
    const TransHyp& h = *b->hyps.front();
    path.push_back(PathStep{absl::StrJoin(h.edge->trg->words, " "),
                            static_cast<int16_t>(h.edge->src->size()),
                            static_cast<int16_t>(h.edge->start)});
    b = h.parent.get();
  }
  std::reverse(path.begin(), path.end());
  return path;
}

}  // namespace morva_mt
