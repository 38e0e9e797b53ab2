// Word-piece encoding throughput on one thread: every word of 2000
// generated sentences (12 words each, about one word in 40 holding a
// character the model does not know) encoded with a byte-pair model of 1000
// merges learned here from the same generated vocabulary. The baseline does
// the per-character work any encoder must do (decode the word, test each
// character against the character set, build the marked word) without the
// merges. Decoding pieces back into text is measured as well.
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "absl/container/flat_hash_set.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "benchmark/benchmark.h"
#include "nlp/lexmora/vesk/nmt_decoder/testing/wordpiece_model_writer.h"
#include "nlp/lexmora/vesk/nmt_decoder/wordpiece_preprocessor.h"
#include "util/utf8/internal/unicodetext.h"

namespace {

using morva_nmt::fixtures::AddMerge;
using morva_nmt::fixtures::MarkedModel;
using morva_nmt::fixtures::SerializeWordPieceModel;
using morva_nmt::fixtures::WordPieceModelParts;

// One pass encodes kSentences times kWordsPerSentence, that is 24000 words.
constexpr int kSentences = 2000;
constexpr int kWordsPerSentence = 12;
constexpr int kVocabulary = 3000;
constexpr int kMerges = 1000;

struct Corpus {
  std::vector<std::vector<std::string>> sentences;
  std::vector<std::string> vocabulary;
  // Counts every word plus one separator byte; words counts the words of all sentences.
  size_t bytes = 0;
  size_t words = 0;
};

const Corpus& GetCorpus() {
  // Generated on the first call and shared by every benchmark, so all of them see the same words.
  static const Corpus* corpus = [] {
    auto* c = new Corpus;
    // A fixed seed makes the corpus, and so the learned model, the same in every run.
    std::mt19937 rng(20261214);
    const std::vector<std::string> syllables = {
        "ka",  "to", "ri",  "men", "sa", "lo", "ver", "in", "de", "pro", "ta",  "ne", "str",
        "ung", "ol", "ise", "qu",  "an", "ti", "or",  "es", "ba", "mi",  "con", "el", "ly"};
    std::uniform_int_distribution<int> length(1, 4);
    std::uniform_int_distribution<size_t> syllable(0, syllables.size() - 1);
    for (int i = 0; i < kVocabulary; ++i) {
      std::string word;
      // Each word joins one to four random syllables, so the vocabulary may hold the same word
      // more than once.
      for (int n = length(rng); n > 0; --n) word += syllables[syllable(rng)];
      c->vocabulary.push_back(word);
    }
    // Zipf-like choice of words; a few carry an unknown character.
    std::vector<double> weights;
    // Weight 1/(i+1): word 0 is picked twice as often as word 1 and ten times as often as word 9.
    for (int i = 0; i < kVocabulary; ++i) weights.push_back(1.0 / (i + 1));
    std::discrete_distribution<int> pick(weights.begin(), weights.end());
    std::uniform_int_distribution<int> one_in_40(0, 39);
    for (int s = 0; s < kSentences; ++s) {
      std::vector<std::string> sentence;
      for (int w = 0; w < kWordsPerSentence; ++w) {
        std::string word = c->vocabulary[pick(rng)];
        // About one word in 40 gets the suffix, whose characters lie outside the a to z letters
        // that the model and the baseline know.
        if (one_in_40(rng) == 0)
          word +=
              "\xC3\x9F"
              "9";
        // The extra byte stands for the separator between words.
        c->bytes += word.size() + 1;
        sentence.push_back(std::move(word));
      }
      c->words += sentence.size();
      c->sentences.push_back(std::move(sentence));
    }
    return c;
  }();
  return *corpus;
}

// Byte-pair merges learned from the vocabulary (each word counted once):
// the most frequent adjacent pair is merged next and gets the next id, so
// earlier merges apply first.
std::string LearnModel() {
  std::vector<std::string> letters;
  for (char c = 'a'; c <= 'z'; ++c) letters.emplace_back(1, c);
  // The model starts from the 26 lowercase letters; the learned merges are added on top.
  WordPieceModelParts parts = MarkedModel(letters);
  const std::string bow = "\xE2\x96\x81";
  std::vector<std::vector<std::string>> words;
  for (const std::string& word : GetCorpus().vocabulary) {
    // Each word starts with the marker symbol, so merges can learn pieces that begin a word.
    std::vector<std::string> symbols = {bow};
    for (char c : word) symbols.emplace_back(1, c);
    words.push_back(std::move(symbols));
  }
  // Pair counts are rebuilt from the current segmentation each round, since every merge changes
  // the symbols.
  for (int m = 0; m < kMerges; ++m) {
    std::map<std::pair<std::string, std::string>, int> counts;
    for (const auto& symbols : words) {
      for (size_t i = 0; i + 1 < symbols.size(); ++i) ++counts[{symbols[i], symbols[i + 1]}];
    }
    // No pairs are left once every word is a single symbol, and learning then stops with fewer
    // merges.
    if (counts.empty()) break;
    auto best = counts.begin();
    for (auto it = counts.begin(); it != counts.end(); ++it) {
      // Strict > keeps the first maximum met in map order, so ties go to the lexicographically
      // smallest pair and the model comes out the same every time.
      if (it->second > best->second) best = it;
    }
    const auto [left, right] = best->first;
    // Ids run from 100 for the first merge to 1099 for the last, so an earlier merge has a lower
    // id.
    AddMerge(&parts, left, right, 100 + m);
    for (auto& symbols : words) {
      std::vector<std::string> merged;
      for (size_t i = 0; i < symbols.size(); ++i) {
        // Merging is left to right without overlap: with left and right both "a", the symbols a a
        // a become aa a.
        if (i + 1 < symbols.size() && symbols[i] == left && symbols[i + 1] == right) {
          merged.push_back(left + right);
          ++i;
        } else {
          merged.push_back(symbols[i]);
        }
      }
      symbols = std::move(merged);
    }
  }
  return SerializeWordPieceModel(parts);
}

const WordpiecePreprocessor& Preprocessor() {
  static const WordpiecePreprocessor* preprocessor = [] {
    auto* p = new WordpiecePreprocessor;
    std::string error;
    // Every benchmark needs the model, so a load failure aborts the process.
    if (!p->LoadFromPbStr(LearnModel(), &error)) std::abort();
    return p;
  }();
  return *preprocessor;
}

void BM_EncodeWords(benchmark::State& state) {
  const Corpus& corpus = GetCorpus();
  const WordpiecePreprocessor& preprocessor = Preprocessor();
  size_t pieces = 0;
  for (auto _ : state) {
    for (const auto& sentence : corpus.sentences) {
      for (const std::string& word : sentence) {
        std::vector<std::string> parts;
        preprocessor.EncodeWord(word, &parts);
        // Pieces are counted after unknown pieces have been merged.
        preprocessor.MergeUnknownPieces(&parts);
        pieces += parts.size();
        benchmark::DoNotOptimize(parts.data());
      }
    }
  }
  state.SetBytesProcessed(state.iterations() * corpus.bytes);
  state.SetItemsProcessed(state.iterations() * corpus.words);
  // Averaged over every iteration, so the counter does not depend on how many iterations ran.
  state.counters["pieces_per_word"] =
      static_cast<double>(pieces) / (state.iterations() * corpus.words);
}
BENCHMARK(BM_EncodeWords)->Unit(benchmark::kMillisecond);

void BM_CharacterWalkBaseline(benchmark::State& state) {
  const Corpus& corpus = GetCorpus();
  absl::flat_hash_set<char32> charset;
  // The same letters and marker the model knows; any other character counts as unknown.
  for (char32 c = 'a'; c <= 'z'; ++c) charset.insert(c);
  charset.insert(kBowCodepoint);
  for (auto _ : state) {
    for (const auto& sentence : corpus.sentences) {
      for (const std::string& word : sentence) {
        std::string marked(kBowChar);
        // do_copy=false makes text a view of word's bytes, which outlive it within this loop body.
        const UnicodeText text = UTF8ToUnicodeText(word, /*do_copy=*/false);
        for (auto it = text.begin(); it != text.end(); ++it) {
          if (charset.contains(*it)) {
            // The distance between the next iterator's bytes and this one's is the character's
            // UTF-8 length, 1 for an ASCII letter and 2 for a two-byte character.
            marked.append(it.utf8_data(), std::next(it).utf8_data() - it.utf8_data());
          } else {
            marked.append(kUnkChar.data(), kUnkChar.size());
          }
        }
        benchmark::DoNotOptimize(marked.data());
      }
    }
  }
  state.SetBytesProcessed(state.iterations() * corpus.bytes);
  state.SetItemsProcessed(state.iterations() * corpus.words);
}
BENCHMARK(BM_CharacterWalkBaseline)->Unit(benchmark::kMillisecond);

void BM_PiecesToText(benchmark::State& state) {
  const Corpus& corpus = GetCorpus();
  std::vector<std::string> lines;
  size_t bytes = 0;
  // The piece lines are built before timing, so only WordpieceStringToText is measured; bytes
  // counts the joined piece text rather than the corpus words.
  for (const auto& sentence : corpus.sentences) {
    std::vector<std::string> parts;
    for (const std::string& word : sentence) Preprocessor().EncodeWord(word, &parts);
    lines.push_back(absl::StrJoin(parts, " "));
    bytes += lines.back().size();
  }
  for (auto _ : state) {
    for (const std::string& line : lines) benchmark::DoNotOptimize(WordpieceStringToText(line));
  }
  state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_PiecesToText)->Unit(benchmark::kMillisecond);

}  // namespace
