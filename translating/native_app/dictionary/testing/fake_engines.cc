/*
 * Implements the fake phrase and neural decoders and the factories that build them. The phrase
 * decoder scans its input left to right, taking at each position the longest phrase found in the
 * table; the neural decoder maps word pieces through a fixed map and builds a one-hot alignment
 * matrix. Both raise shared maxima in EngineCounters with compare-exchange loops, so several
 * decoders may update the same counters concurrently. The factories decline options without the
 * text mode and models with an empty graph.
 */
#include "translating/native_app/dictionary/testing/fake_engines.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "absl/strings/str_join.h"
#include "absl/strings/strip.h"
#include "absl/strings/str_split.h"
#include "base/logging.h"

namespace translating::native_app::mergeddict::fixtures {

FakePhraseDecoder::FakePhraseDecoder(const PhraseDecoderOptions& options,
                                     EngineCounters* counters)
    : options_(options), mode_(kTextMode), counters_(counters) {}

bool FakePhraseDecoder::SetMode(int mode) {
  // Asking for the current mode succeeds without checking the options.
  if (mode == mode_) return true;
  if (options_.modes.count(mode) == 0) {
    LOG(ERROR) << "Mode is not found.";
    return false;
  }
  mode_ = mode;
  return true;
}

std::vector<PhrasePiece> FakePhraseDecoder::Decode(const std::vector<PhraseToken>& inputs,
                                                   const PhraseTable& table, bool pass_through) {
  std::vector<PhrasePiece> pieces;
  const size_t n = inputs.size();
  if (counters_ != nullptr) {
    // A failed compare_exchange_weak reloads `longest`, so the loop ends once the stored maximum
    // is at least n, whichever thread wrote it.
    int longest = counters_->phrase_longest_input.load();
    while (static_cast<int>(n) > longest &&
           !counters_->phrase_longest_input.compare_exchange_weak(longest, static_cast<int>(n))) {
    }
  }
  // Piece positions are int16_t, so an input of more than 32767 tokens passes through whole.
  if (n > static_cast<size_t>(std::numeric_limits<int16_t>::max())) pass_through = true;
  // No phrase is longer than the table's longest source.
  size_t longest_phrase = 0;
  for (const auto& entry : table) {
    // Words are counted as spaces plus one: "the big dog" counts 3.
    const size_t words = 1 + std::count(entry.first.begin(), entry.first.end(), ' ');
    longest_phrase = std::max(longest_phrase, words);
  }
  for (size_t pos = 0; pos < n;) {
    size_t taken = 0;
    if (!table.empty() && !pass_through) {
      // Tries lengths from min(remaining, longest phrase) down to 1 and stops at the first hit;
      // with "the dog" and "the" in the table, "the dog eats" yields "the dog" at 0 then "eats"
      // untranslated at 2.
      for (size_t len = std::min(n - pos, longest_phrase); len >= 1 && taken == 0; --len) {
        std::vector<absl::string_view> words;
        for (size_t k = pos; k < pos + len; ++k) words.push_back(inputs[k].text);
        auto it = table.find(absl::StrJoin(words, " "));
        // A source with no targets counts as a miss, so shorter lengths are still tried.
        if (it == table.end() || it->second.empty()) continue;
        auto best = it->second.begin();
        for (auto t = it->second.begin(); t != it->second.end(); ++t) {
          // Strict < keeps the first target on equal costs.
          if (t->second < best->second) best = t;
        }
        pieces.push_back({static_cast<int16_t>(pos), static_cast<int16_t>(len), best->first});
        taken = len;
      }
    }
    if (taken == 0) {
      // Untranslated pieces carry the token's own index field, while matched pieces above carry
      // the position in `inputs`.
      pieces.push_back({static_cast<int16_t>(inputs[pos].index), 1, std::string(inputs[pos].text)});
      taken = 1;
    }
    pos += taken;
  }
  return pieces;
}

void FakeNmtDecoder::Decode(const std::vector<std::string>& inputs, ThreadPool* pool,
                            std::vector<std::unique_ptr<offline::DecodeOut>>* outputs) {
  // A null `outputs` aborts; earlier contents are dropped, so outputs line up one-to-one with
  // inputs.
  CHECK(outputs != nullptr) << "'outputs' Must be non NULL";
  outputs->clear();
  // Counted once per call, however many lines the batch has.
  if (counters_ != nullptr) ++counters_->nmt_batches;
  for (const std::string& input : inputs) {
    // SkipEmpty keeps doubled spaces from creating empty pieces.
    const std::vector<std::string> source = absl::StrSplit(input, ' ', absl::SkipEmpty());
    if (counters_ != nullptr) {
      const int n = static_cast<int>(source.size());
      int seen = counters_->nmt_longest_input;
      while (n > seen && !counters_->nmt_longest_input.compare_exchange_weak(seen, n)) {
      }
    }
    auto out = std::make_unique<offline::DecodeOut>();
    std::vector<size_t> from;
    for (size_t k = 0; k < source.size(); ++k) {
      absl::string_view key = source[k];
      // The U+2581 word mark is removed before lookup, so "▁cat" and "cat" find the same entry;
      // the output is always re-marked.
      absl::ConsumePrefix(&key, "\u2581");
      auto it = pieces_.find(std::string(key));
      if (it == pieces_.end()) continue;
      out->tokens.push_back("\u2581" + it->second);
      from.push_back(k);
    }
    // One row per source piece and the end marker's.
    out->align_prob.assign(source.size() + 1, std::vector<float>(out->tokens.size(), 0.0f));
    for (size_t j = 0; j < from.size(); ++j) out->align_prob[from[j]][j] = 1.0f;
    outputs->push_back(std::move(out));
  }
}

TranslationEngines FakeEngines(std::map<std::string, std::string> nmt_pieces,
                               EngineCounters* counters) {
  TranslationEngines engines;
  engines.phrase_decoder =
      [counters](const PhraseDecoderOptions& options) -> std::unique_ptr<PhraseDecoder> {
    // Null when the options lack the text mode, since a FakePhraseDecoder starts in that mode.
    if (options.modes.count(kTextMode) == 0) return nullptr;
    if (counters != nullptr) ++counters->phrase_decoders;
    return std::make_unique<FakePhraseDecoder>(options, counters);
  };
  // The piece map is captured by value, and each decoder gets its own copy.
  engines.nmt_decoder = [nmt_pieces, counters](const NmtModelBlocks& blocks)
      -> std::unique_ptr<NmtDecoder> {
    // An empty graph block yields null and is not counted.
    if (blocks.graph.size == 0) return nullptr;
    if (counters != nullptr) ++counters->nmt_decoders;
    return std::make_unique<FakeNmtDecoder>(nmt_pieces, counters);
  };
  return engines;
}

}  // namespace translating::native_app::mergeddict::fixtures
