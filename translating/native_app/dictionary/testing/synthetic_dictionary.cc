/*
 * Generates, from one seed, a random dictionary of num_words source and target words in a
 * SegmentSet: Encoding, two word lists, phrases, n-grams, a translation table, transliterations
 * and a C2C table, then collects them into the dict member with CollectDictSegments. All draws
 * come from one mt19937 in a fixed order, so one seed gives one dictionary. The n-gram
 * continuations recorded during the build let Sentence produce source id sequences that reach the
 * n-gram entries.
 */
#include "translating/native_app/dictionary/testing/synthetic_dictionary.h"

#include <algorithm>
#include <random>
#include <set>

#include "base/logging.h"

namespace translating::native_app::mergeddict::fixtures {
namespace {

constexpr int kW1 = 16, kW2 = 16, kW3 = 8, kW4 = 4;

// Draws words of 2 to 12 letters a-z until count distinct ones exist, rejecting repeats; the
// result is in draw order.
std::vector<std::string> DistinctWords(int count, std::mt19937* rng) {
  std::uniform_int_distribution<int> length(2, 12), letter('a', 'z');
  std::set<std::string> seen;
  std::vector<std::string> words;
  while (static_cast<int>(words.size()) < count) {
    std::string w(length(*rng), 'a');
    for (char& c : w) c = static_cast<char>(letter(*rng));
    if (seen.insert(w).second) words.push_back(w);
  }
  return words;
}

void Add(SegmentSet* set, uint16_t type, uint32_t first, uint32_t next, std::string payload) {
  SegmentSpec spec;
  spec.type = type;
  spec.firstnum = first;
  spec.nextnum = next;
  spec.payload = std::move(payload);
  set->Add(spec);
}

}  // namespace

// Starts at a random source id; each following id is a random continuation of the current one when
// it has any, else a fresh random id, so every id lies in 2 to num_words + 1.
std::vector<int32_t> SyntheticDictionary::Sentence(int length, uint32_t seed) const {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> any(0, static_cast<int>(source_words.size()) - 1);
  std::vector<int32_t> ids;
  int32_t id = 2 + any(rng);
  while (static_cast<int>(ids.size()) < length) {
    ids.push_back(id);
    // continuations has num_words rows, indexed id - 2.
    const std::vector<int32_t>& next = continuations[id - 2];
    id = next.empty() ? 2 + any(rng) : next[rng() % next.size()];
  }
  return ids;
}

std::unique_ptr<SyntheticDictionary> BuildSyntheticDictionary(int num_words, uint32_t seed) {
  // At least 10 words give num_phrases = num_words / 10 >= 1, which the phrase distribution below
  // needs.
  CHECK_GE(num_words, 10);
  CHECK_LT(num_words, 40000);
  auto out = std::make_unique<SyntheticDictionary>();
  std::mt19937 rng(seed);
  const EncodingSpec enc = LatinEncoding();
  Add(&out->segments, kEncoding, 0, 0, EncodingPayload(enc));

  out->source_words = DistinctWords(num_words, &rng);
  const WordListBuild src = BuildWordList(out->source_words, 2, &enc);
  Add(&out->segments, kSharedWordsLangA, 2, src.nextnum, src.payload);
  // Ids follow storage order; keep the words by id.
  for (const auto& [word, id] : src.ids) out->source_words[id - 2] = word;
  out->target_words = DistinctWords(num_words, &rng);
  const WordListBuild trg = BuildWordList(out->target_words, 2, &enc);
  Add(&out->segments, kSharedWordsLangB, 2, trg.nextnum, trg.payload);
  for (const auto& [word, id] : trg.ids) out->target_words[id - 2] = word;

  // Smallest width holding num_words + 2: for 10 words, 16 > 12 gives w0 = 4.
  int source_bits = 1;
  while ((1 << source_bits) <= num_words + 2) ++source_bits;
  const int w0 = source_bits;
  const uint32_t widths = PackFieldWidths(w0, kW1, kW2, kW3, kW4);
  std::uniform_int_distribution<uint32_t> target_word(2, trg.nextnum - 1), score(1, 60),
      delta(0, 20);

  // Phrases: three alternatives of 2, 2 and 1 words (shape 0x305).
  const uint32_t phrase_first = trg.nextnum;
  const uint32_t num_phrases = num_words / 10;
  // Each phrase item is two 8-bit deltas then five 16-bit target ids, 2 * 8 + 5 * 16 = 96 bits.
  BitBlock phrases{phrase_first, 2 * kW3 + 5 * kW1, 0x305, {}};
  for (uint32_t i = 0; i < num_phrases; ++i) {
    std::vector<Field> f = {{delta(rng), kW3}, {delta(rng), kW3}};
    for (int w = 0; w < 5; ++w) f.emplace_back(target_word(rng), kW1);
    phrases.items.push_back(f);
  }
  // Eight score classes, each with slope 4 and base 0.
  Add(&out->segments, kPhrasesLangB, phrase_first, phrase_first + num_phrases,
      BitListPayload(widths, {phrases},
                     IntegerScoreTable({4, 4, 4, 4, 4, 4, 4, 4}, {0, 0, 0, 0, 0, 0, 0, 0})));

  // N-grams: own entry and two continuations each.
  const uint32_t ngram_first = phrase_first + num_phrases;
  const uint32_t num_ngrams = num_words / 5;
  std::uniform_int_distribution<uint32_t> source_id(2, src.nextnum - 1), phrase(0, num_phrases - 1);
  // Three (source id, entry) pairs of w0 + 32 bits each; w0 = 4 gives 108 bits per item.
  BitBlock ngrams{ngram_first, static_cast<uint32_t>(w0 + 32 + 2 * (w0 + 32)), 0, {}};
  std::vector<std::vector<int32_t>> ngram_next(num_ngrams);
  for (uint32_t i = 0; i < num_ngrams; ++i) {
    uint32_t a = source_id(rng), b = source_id(rng);
    if (a > b) std::swap(a, b);
    // Makes a and b distinct: a equal pair moves b to a neighbour, below a when a is the last id,
    // and the second swap restores a < b.
    if (a == b) b = a == src.nextnum - 1 ? a - 1 : a + 1;
    if (a > b) std::swap(a, b);
    ngram_next[i] = {static_cast<int32_t>(a), static_cast<int32_t>(b)};
    // The first pair is id 2 with a target word, or target 0 for every third n-gram; then a with a
    // phrase reference and b with a target word.
    ngrams.items.push_back({{2, w0},
                            {MakeEntry(i % 3 == 0 ? 0 : target_word(rng), score(rng)), 32},
                            {a, w0},
                            {MakeEntry(phrase_first + phrase(rng), score(rng)), 32},
                            {b, w0},
                            {MakeEntry(target_word(rng), score(rng)), 32}});
  }
  Add(&out->segments, kNgramsLangB, ngram_first, ngram_first + num_ngrams,
      BitListPayload(widths, {ngrams}, ""));

  // Translates: n-grams for the first source ids, phrases for some, words otherwise.
  out->continuations.assign(num_words, {});
  std::vector<uint32_t> entries(num_words);
  for (int s = 0; s < num_words; ++s) {
    if (static_cast<uint32_t>(s) < num_ngrams) {
      // Source id s + 2 points at n-gram s with score 0, and that n-gram's a and b become its
      // continuations.
      entries[s] = MakeEntry(ngram_first + s, 0);
      out->continuations[s] = ngram_next[s];
    } else if (s % 7 == 0) {
      entries[s] = MakeEntry(phrase_first + phrase(rng), score(rng));
    } else {
      entries[s] = MakeEntry(target_word(rng), score(rng));
    }
  }
  Add(&out->segments, kTranslatesLangA, 2, src.nextnum, TranslatesPayload(widths, entries));

  // Transliterations of every tenth target word.
  std::vector<std::string> translit_words;
  // Target ids 2, 12, 22 and on; words are a-z only, so the shift below gives A-Z.
  for (uint32_t id = 2; id < trg.nextnum; id += 10) {
    std::string upper = out->target_words[id - 2];
    for (char& c : upper) c = static_cast<char>(c - 'a' + 'A');
    translit_words.push_back(upper);
  }
  // This first build only supplies the transliteration ids; its empty table is discarded.
  const WordListBuild translit = BuildTransliteration(translit_words, 2, {});
  // Indexed by target id itself, not id - 2; ids without a transliteration keep 0.
  std::vector<uint32_t> translit_table(trg.nextnum, 0);
  for (uint32_t id = 2, k = 0; id < trg.nextnum; id += 10, ++k) {
    translit_table[id] = translit.ids.at(translit_words[k]);
  }
  Add(&out->segments, kTransliterationLangB, 2, translit.nextnum,
      BuildTransliteration(translit_words, 2, translit_table).payload);
  // Each pair packs two 16-bit characters, the first in the high half.
  Add(&out->segments, kSegC2CLangA, 0, 0,
      C2CPayload({{'a', 'A'}}, {{'b', 'B'}}, {{('c' << 16) | 'd', ('C' << 16) | 'D'}},
                 {{('e' << 16) | 'f', ('E' << 16) | 'F'}}));
  CHECK(CollectDictSegments(out->segments.entries(), 0, &out->dict));
  return out;
}

}  // namespace translating::native_app::mergeddict::fixtures
