/*
 * Counts the n-grams of each tokenized line, then turns the counts into an interpolated,
 * absolutely discounted model emitted as back-off entries. Words become ids, with <s> and </s>
 * fixed at 0 and 1, and each n-gram is packed into one 128-bit key in a per-order map that holds
 * its count and later its probability. The stages must run in this order: counting, then per-order
 * history totals and discounts, then probabilities from order 1 upwards because each order reads
 * the one below, then emitting.
 */
#include "tools/dict_builder/text_language_model.h"

#include <algorithm>
#include <cmath>

#include "absl/container/flat_hash_map.h"
#include "absl/numeric/int128.h"
#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_split.h"
#include "util/text_input/text_input.h"

namespace translating::dict_builder {
namespace {

// An n-gram of one order as its word ids packed 21 bits each, the first
// word highest: the history is the key shifted right by one word, the
// suffix the key without its highest word.
using Key = absl::uint128;
// Six 21-bit ids fill 126 of the 128 bits. Since <s> is id 0 it adds no bits, so "<s> x" and "x"
// pack to the same number: keys are distinct only within one order, which is why every map is kept
// per order.
constexpr int kIdBits = 21;
constexpr uint32_t kMaxWords = (1u << kIdBits) - 1;
constexpr uint32_t kBegin = 0, kEnd = 1;

// For "a b c", packed as a<<42 | b<<21 | c, History gives the key of "a b" and Suffix(key, 3) that
// of "b c"; every unigram has the history Key(0).
Key History(Key key) { return key >> kIdBits; }
Key Suffix(Key key, int n) {
  return n <= 1 ? Key(0) : key & ((Key(1) << (kIdBits * (n - 1))) - 1);
}

struct Stat {
  uint64_t count = 0;
  double probability = 0;
};
using Stats = absl::flat_hash_map<Key, Stat>;

struct HistoryStat {
  uint64_t total = 0;
  uint64_t distinct = 0;
};

// D = n1 / (n1 + 2 n2), kept inside (0, 1); 0.5 when the counts say nothing.
double Discount(const Stats& stats) {
  uint64_t n1 = 0, n2 = 0;
  for (const auto& [key, s] : stats) {
    n1 += s.count == 1;
    n2 += s.count == 2;
  }
  // For example, n1 = 10 and n2 = 5 give 10 / 20 = 0.5; the clamp keeps D below 1, so count - D
  // stays positive for every seen n-gram.
  if (n1 == 0 || n2 == 0) return 0.5;
  return std::clamp(static_cast<double>(n1) / (n1 + 2.0 * n2), 0.05, 0.95);
}

float Cost(double p) { return static_cast<float>(-std::log10(p)); }

}  // namespace

std::vector<std::string> TokenizeSentence(absl::string_view line) {
  std::vector<std::string> tokens;
  for (absl::string_view word : absl::StrSplit(line, absl::ByAnyChar(" \t\r\f\v"),
                                               absl::SkipEmpty())) {
    std::vector<std::string> tail;
    // Trailing marks are gathered back to front and reinserted reversed, so "stop)." yields
    // "stop", ")", "."; a token made only of marks is used up by this first loop. Only ASCII
    // punctuation splits.
    while (!word.empty() && absl::ascii_ispunct(word.front())) {
      tokens.emplace_back(1, word.front());
      word.remove_prefix(1);
    }
    while (!word.empty() && absl::ascii_ispunct(word.back())) {
      tail.emplace_back(1, word.back());
      word.remove_suffix(1);
    }
    if (!word.empty()) tokens.emplace_back(word);
    tokens.insert(tokens.end(), tail.rbegin(), tail.rend());
  }
  return tokens;
}

bool EstimateLanguageModel(absl::string_view text, const std::string& name, int order,
                           const std::set<std::string>& target_words,
                           const std::string& target_lang,
                           std::vector<nlp::fixtures::NgramEntry>* entries,
                           TextLmReport* report, std::string* error,
                           const ProgressFn& progress) {
  if (order < 1 || order > kMaxLmOrder) {
    *error = absl::StrCat("language model order ", order, " is not 1 to ", kMaxLmOrder);
    return false;
  }
  *report = TextLmReport();
  const LowerCaser lower_case(target_lang);
  std::vector<std::string> vocab = {"<s>", "</s>"};
  absl::flat_hash_map<std::string, uint32_t> ids = {{"<s>", kBegin}, {"</s>", kEnd}};
  std::vector<Stats> stats(order);
  int number = 0;
  // Checked before any counting; text is passed by pointer so the byte-order mark is not counted
  // into the first word.
  if (!util::CheckTextInput(&text, name, error)) return false;
  std::vector<uint32_t> seq;
  for (absl::string_view line : absl::StrSplit(text, '\n')) {
    ++number;
    if (progress && number % 100000 == 0) {
      progress(absl::StrCat(name, ": ", number, " lines counted"));
    }
    std::vector<std::string> tokens = TokenizeSentence(line);
    if (tokens.empty()) continue;
    const std::string lower = lower_case(tokens[0]);
    // "The" becomes "the" when "the" is a target word and "The" is not; if both are target words,
    // it stays as written.
    if (lower != tokens[0] && target_words.count(lower) && !target_words.count(tokens[0])) {
      tokens[0] = lower;
    }
    seq.assign(1, kBegin);
    for (const std::string& t : tokens) {
      auto [it, added] = ids.emplace(t, static_cast<uint32_t>(vocab.size()));
      if (added) {
        if (vocab.size() > kMaxWords) {
          *error = absl::StrCat(name, ":", number, ": more than ", kMaxWords - 2,
                                " different words");
          return false;
        }
        vocab.push_back(t);
      }
      seq.push_back(it->second);
    }
    seq.push_back(kEnd);
    // Starting at 1 leaves <s> unpredicted, and n <= i + 1 stops each n-gram at <s>. For "the cat"
    // at order 3 this counts: the, <s> the; cat, the cat, <s> the cat; </s>, cat </s>, the cat
    // </s>.
    for (size_t i = 1; i < seq.size(); ++i) {
      Key key = 0;
      for (int n = 1; n <= order && static_cast<size_t>(n) <= i + 1; ++n) {
        // Grows to the left: the n-gram ending at i.
        key |= Key(seq[i + 1 - n]) << (kIdBits * (n - 1));
        ++stats[n - 1][key].count;
      }
    }
    ++report->sentences;
    report->tokens += tokens.size();
  }
  if (report->sentences == 0) {
    *error = absl::StrCat(name, ": no sentence to count");
    return false;
  }

  // Totals and distinct continuations of each history.
  std::vector<absl::flat_hash_map<Key, HistoryStat>> histories(order);
  for (int n = 1; n <= order; ++n) {
    for (const auto& [key, s] : stats[n - 1]) {
      HistoryStat& h = histories[n - 1][History(key)];
      h.total += s.count;
      ++h.distinct;
    }
    report->ngrams.push_back(stats[n - 1].size());
    report->discounts.push_back(Discount(stats[n - 1]));
  }
  // Mass left to the lower order after h; for example, D = 0.5 with 3 distinct words seen 6 times
  // gives 0.25. Only seen histories may be passed, as at() requires.
  auto weight = [&](int n, Key h) {
    const HistoryStat& s = histories[n - 1].at(h);
    return report->discounts[n - 1] * s.distinct / s.total;
  };

  const HistoryStat& all = histories[0].at(Key(0));
  // Seen unigrams get 1 - weight from their discounted counts, plus weight * distinct / (distinct
  // + 1) from this share; <unk> takes the last share, so the lowest order sums to one.
  const double uniform_share = weight(1, Key(0)) / (all.distinct + 1.0);
  for (auto& [key, s] : stats[0]) {
    s.probability = (s.count - report->discounts[0]) / all.total + uniform_share;
  }
  for (int n = 2; n <= order; ++n) {
    for (auto& [key, s] : stats[n - 1]) {
      // Each suffix was counted one order down at the same position, so at() finds it, already
      // given a probability by the previous pass.
      const double lower = stats[n - 2].at(Suffix(key, n)).probability;
      s.probability = (s.count - report->discounts[n - 1]) / histories[n - 1].at(History(key)).total +
                      weight(n, History(key)) * lower;
    }
  }

  entries->clear();
  float largest_unigram_cost = Cost(uniform_share);
  auto add = [&](Key key, int n, double p) {
    nlp::fixtures::NgramEntry e;
    e.words.resize(n);
    for (int i = n - 1; i >= 0; --i, key >>= kIdBits) {
      e.words[i] = vocab[static_cast<uint32_t>(key & kMaxWords)];
    }
    e.cost = Cost(p);
    if (n == 1) largest_unigram_cost = std::max(largest_unigram_cost, e.cost);
    entries->push_back(std::move(e));
  };
  for (int n = 1; n <= order; ++n) {
    for (const auto& [key, s] : stats[n - 1]) {
      add(key, n, s.probability);
      // Only n-grams that some longer n-gram follows get a back-off cost; their key is a history
      // key of order n + 1.
      if (n < order) {
        auto h = histories[n].find(key);
        if (h != histories[n].end()) entries->back().backoff = Cost(weight(n + 1, key));
      }
    }
    stats[n - 1] = Stats();
  }
  nlp::fixtures::NgramEntry unk;
  unk.words = {"<unk>"};
  unk.cost = Cost(uniform_share);
  entries->push_back(unk);
  // <s> is never predicted: it takes the largest unigram cost, as ARPA
  // files give it.
  add(Key(kBegin), 1, 1.0);
  entries->back().cost = largest_unigram_cost;
  if (order > 1) entries->back().backoff = Cost(weight(2, Key(kBegin)));
  // Sorted by order, then by words, so the output does not depend on hash-map iteration order.
  std::sort(entries->begin(), entries->end(),
            [](const nlp::fixtures::NgramEntry& a, const nlp::fixtures::NgramEntry& b) {
              return a.words.size() != b.words.size() ? a.words.size() < b.words.size()
                                                      : a.words < b.words;
            });
  return true;
}

}  // namespace translating::dict_builder
