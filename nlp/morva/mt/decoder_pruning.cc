// Stack pruning of the decoder, run after each stack expansion.
#include <algorithm>
#include <limits>
#include <queue>
#include <tuple>
#include <utility>

#include "base/logging.h"
#include "nlp/morva/mt/decoder.h"

namespace morva_mt {
namespace {

// Prunes the stacks after the one just expanded, in one of two schemes chosen by pruning_mode.
// Modes 0-2 rebuild every later stack, rescoring batch feature entries under a running cardinality
// heap and beam, then cut each coverage by threshold and beamsize_coverage and each whole stack by
// beamsize_cardinality. Modes 3 and up keep only the k best of the next stack, first gated by that
// stack's score heap. In both schemes only the stack expanded next loses its rest-cost estimate,
// so its scores are plain path scores when its expansion starts.
constexpr float kDefaultBeam = 1e20f;

// Ranks a group by its best hypothesis, the front of its best-first list; the group must not be
// empty.
float FirstScore(const BackPtrPtr& b) { return b->hyps.front()->score; }

}  // namespace

int64_t Decoder::PruneStacks(int32_t k, bool* flag) {
  // Modes 3 and up touch only the stack directly above k; when k was the last stack nothing is
  // pruned.
  if (config_->pruning_mode() >= 3) {
    auto next = stacks_.upper_bound(k);
    if (next == stacks_.end()) return 0;
    return PruneKBest(next->first, &next->second, flag);
  }
  // Batch hooks run once here, before any later stack is rebuilt and rescored.
  CallBatchHooks(flag);
  int64_t removed = 0;
  bool next = true;
  // next is true only for the first stack above k, the one expanded next, so only that stack loses
  // its rest cost.
  for (auto it = stacks_.upper_bound(k); it != stacks_.end(); ++it, next = false) {
    float threshold = -std::numeric_limits<float>::infinity();
    // threshold starts at minus infinity and comes back raised only in pruning_mode 2.
    RebuildStack(k, it->first, &it->second, &threshold);
    for (auto& [coverage, states] : it->second) removed += PruneCoverage(&states, threshold);
    removed += PruneStack(it->first, &it->second, next);
  }
  return removed;
}

void Decoder::RebuildStack(int32_t k, int32_t key, CoverageMap* stack, float* threshold) {
  MinHeap heap;
  heap.push(*threshold);
  // The heap holds up to cardinality scores seen so far plus the starting threshold, so its top is
  // a running cut that only rises; best is the running maximum.
  float best = *threshold;
  const float beam = config_->beam();
  const size_t cardinality = static_cast<size_t>(config_->beamsize_cardinality());
  for (auto& [coverage, states] : *stack) {
    StateMap rebuilt;
    rebuilt.max_load_factor(1.0f);
    for (auto& [hash, b] : states) {
      // Nothing else refers to a back pointer of a stack not yet expanded:
      // the first new group it would make reuses it (same coverage and
      // key) instead of a fresh one. Its list moves to a scratch vector
      // whose emptied buffer it keeps.
      bool spare = b.use_count() == 1;
      std::vector<HypPtr>& hyps = rebuild_scratch_;
      hyps.clear();
      if (spare) {
        hyps.swap(b->hyps);
      } else {
        hyps = b->hyps;
      }
      for (const HypPtr& h : hyps) {
        // Only hypotheses whose parent group covers k or more positions get their batch values
        // scored here, from the parent's best hypothesis; the rest keep their scores.
        if (h->parent->covered >= k) ScoreStep(h.get(), *h->parent->hyps.front(), 3);
        if (config_->pruning_mode() > 0) {
          heap.push(h->score);
          if (heap.size() > cardinality) heap.pop();
        }
        // The cut is applied as scores arrive, so early hypotheses may pass a bar that later ones
        // miss: cardinality 2 with scores 5, 3, 4 gives tops minus infinity, 3 and 4, and keeps
        // all three, leaving the later cuts to trim.
        if (h->score >= std::max(heap.top(), best - beam)) {
          BackPtrPtr& slot = rebuilt[StateHash(*h)];
          if (slot == nullptr && spare) {
            slot = b;
            slot->hyps.push_back(h);
            spare = false;
          } else {
            Recombine(h, &slot, coverage, key, true);
          }
          best = std::max(best, h->score);
        }
      }
      hyps.clear();
    }
    states = std::move(rebuilt);
  }
  // In mode 2 the final cut, the larger of the beam bound and the cardinality-th best score, goes
  // on to PruneCoverage.
  if (config_->pruning_mode() > 1) *threshold = std::max(best - beam, heap.top());
}

int64_t Decoder::PruneCoverage(StateMap* map, float threshold) {
  const size_t limit = static_cast<size_t>(config_->beamsize_coverage());
  // With the beam left at kDefaultBeam and a map within the limit, the threshold is not applied at
  // all.
  if (config_->beam() == kDefaultBeam && map->size() <= limit) return 0;
  int64_t removed = 0;
  using Candidate = std::pair<float, uint64_t>;
  std::priority_queue<Candidate, std::vector<Candidate>, std::greater<Candidate>> heap;
  for (auto it = map->begin(); it != map->end();) {
    if (threshold > FirstScore(it->second)) {
      map->erase(it++);
      ++removed;
    } else {
      heap.emplace(FirstScore(it->second), it->first);
      ++it;
    }
  }
  // The min-heap yields the lowest groups first, so the limit best by first score stay; limit 2
  // over scores 1, 4, 2 erases the group of 1.
  while (heap.size() > limit) {
    map->erase(heap.top().second);
    heap.pop();
    ++removed;
  }
  return removed;
}

int64_t Decoder::PruneStack(int32_t key, CoverageMap* stack, bool next) {
  struct Candidate {
    float score;
    StateMap* map;
    uint64_t hash;
    bool operator>(const Candidate& o) const { return score > o.score; }
  };
  // All groups of all coverages compete for beamsize_cardinality places by their best score.
  std::priority_queue<Candidate, std::vector<Candidate>, std::greater<Candidate>> heap;
  for (auto& [coverage, states] : *stack) {
    for (auto& [hash, b] : states) heap.push(Candidate{FirstScore(b), &states, hash});
  }
  int64_t removed = 0;
  const size_t cardinality = static_cast<size_t>(config_->beamsize_cardinality());
  while (heap.size() > cardinality) {
    heap.top().map->erase(heap.top().hash);
    heap.pop();
    ++removed;
  }
  // Coverages emptied by either cut are dropped from the stack.
  for (auto it = stack->begin(); it != stack->end();) {
    if (it->second.empty()) {
      stack->erase(it++);
      continue;
    }
    if (next) RemoveRestCost(it->first, it->second);
    ++it;
  }
  return removed;
}

void Decoder::RemoveRestCost(const Coverage& coverage, const StateMap& map) {
  for (const auto& [hash, b] : map) {
    // A waiting stack's scores include the rest-cost estimate for their coverage and end; it is
    // subtracted once, when the stack is next, leaving the path score.
    for (const HypPtr& h : b->hyps) h->score -= rest_cost_.Estimate(coverage, h->edge->end);
  }
}

int64_t Decoder::PruneKBest(int32_t key, CoverageMap* stack, bool* flag) {
  // heaps_[key] is this stack's score heap; its top decides which hypotheses are rescored at all.
  const float t0 = heaps_[key].top();
  std::vector<std::pair<const Coverage*, HypPtr>> kbest;
  int64_t removed = 0;
  for (auto& [coverage, states] : *stack) {
    for (auto& [hash, b] : states) {
      for (const HypPtr& h : b->hyps) {
        if (h->score >= t0) {
          kbest.emplace_back(&coverage, h);
        } else {
          ++removed;
        }
      }
    }
  }
  // Every candidate gets batch values in two passes around the batch hooks, mode 2 before them and
  // mode 3 after.
  for (auto& [coverage, h] : kbest) ScoreStep(h.get(), *h->parent->hyps.front(), 2);
  CallBatchHooks(flag);
  for (auto& [coverage, h] : kbest) ScoreStep(h.get(), *h->parent->hyps.front(), 3);
  // An empty list would make n zero and n - 1 wrap, so it ends the process.
  if (kbest.empty()) LOG(QFATAL).AppendCheckFailure("!kbest.empty()");

  const size_t n = std::min(kbest.size(), static_cast<size_t>(config_->beamsize_cardinality()));
  auto higher = [](const auto& a, const auto& b) { return a.second->score > b.second->score; };
  // Afterwards the first n entries are the n best in no order, hence the scan for the maximum;
  // cardinality 2 over 5, 3, 4 keeps 5 and 4 and counts one removal.
  std::nth_element(kbest.begin(), kbest.begin() + (n - 1), kbest.end(), higher);
  removed += static_cast<int64_t>(kbest.size() - n);
  kbest.resize(n);
  float top = kbest.front().second->score;
  for (const auto& entry : kbest) top = std::max(top, entry.second->score);
  const float t = top - config_->beam();

  // The kept hypotheses still refer to the old stack's coverage keys.
  CoverageMap rebuilt;
  rebuilt.max_load_factor(1.0f);
  for (const auto& [coverage, h] : kbest) {
    if (h->score >= t) {
      StateMap& states = rebuilt[*coverage];
      if (states.empty()) states.max_load_factor(1.0f);
      // Kept hypotheses regroup by coverage and state hash within the new map.
      Recombine(h, &states[StateHash(*h)], *coverage, key, true);
    } else {
      ++removed;
    }
  }
  const size_t limit = static_cast<size_t>(config_->beamsize_coverage());
  for (auto it = rebuilt.begin(); it != rebuilt.end();) {
    StateMap& states = it->second;
    using Candidate = std::pair<float, uint64_t>;
    std::priority_queue<Candidate, std::vector<Candidate>, std::greater<Candidate>> heap;
    for (auto s = states.begin(); s != states.end();) {
      // Groups left without hypotheses or with a best score under t are erased, then each coverage
      // keeps its beamsize_coverage best groups.
      if (s->second->hyps.empty() || FirstScore(s->second) < t) {
        states.erase(s++);
        ++removed;
      } else {
        heap.emplace(FirstScore(s->second), s->first);
        ++s;
      }
    }
    while (heap.size() > limit) {
      states.erase(heap.top().second);
      heap.pop();
      ++removed;
    }
    if (states.empty()) {
      rebuilt.erase(it++);
    } else {
      // Only surviving coverages lose their rest cost, this stack being the one expanded next.
      RemoveRestCost(it->first, states);
      ++it;
    }
  }
  *stack = std::move(rebuilt);
  return removed;
}

}  // namespace morva_mt
