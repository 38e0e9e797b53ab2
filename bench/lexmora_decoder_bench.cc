// The phrase decoder front on sentences of 10, 20 and 40 words, with the
// option defaults (jump width 0, beam sizes 5 and 5), a distortion weight
// and a trigram language model of about 1,000,000 n-grams made by the LM
// builder. Per sentence the phrase table has the shape a dictionary gives:
// every word with 5 translations, every two- and three-word span with 3.
// BM_Decode reports source words per second on one core (goal: 10,000);
// BM_DecodeJump4 the same with jump width 4; BM_DecodeJoined the 20-word
// sentences joined into one of 1,000 words; BM_LmScore the n-grams per
// second that the language-model feature scores through its n-gram cache
// (goal: 5,000,000).
#include <cstdint>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "base/logging.h"
#include "benchmark/benchmark.h"
#include "nlp/approx_map/testing/aligned_buffer.h"
#include "nlp/common/internal/wordid_simple_fingerprint_map.h"
#include "nlp/lexmora/vesk/decoder/lexmora_decoder.h"
#include "nlp/lexmora/vesk/decoder/testing/options_writer.h"
#include "absl/strings/str_split.h"
#include "nlp/morva/mobile/offline_feature_functions.h"
#include "nlp/morva/mt/chart.h"
#include "nlp/morva/mt/ff_spec_extensions.pb.h"
#include "nlp/prodlm/internal/offline_lm_approx_map.h"
#include "nlp/prodlm/testing/lm_builder.h"

namespace {

constexpr uint32_t kSourceVocabulary = 20000;
constexpr uint32_t kTargetVocabulary = 50000;
constexpr size_t kTargetNgrams = 1000000;
constexpr int kSentences = 50;  // per length

// Words without digits (digits are masked in word ids).
std::string Word(char prefix, uint32_t i) {
  std::string w(1, prefix);
  do {
    w.push_back(static_cast<char>('a' + i % 26));
    i /= 26;
  } while (i > 0);
  return w;
}

std::string Target(uint32_t source, uint32_t k) {
  return Word('t', (source * 7919u + k * 104729u) % kTargetVocabulary);
}

struct Sentence {
  std::vector<uint32_t> ids;
  std::vector<std::string> words;
  vesk::LexmoraPhraseTable table;
};

// The table for s.ids (s.words and s.table are filled).
void FillSentence(std::mt19937_64* rng, Sentence* sentence) {
  Sentence& s = *sentence;
  const int length = static_cast<int>(s.ids.size());
  for (uint32_t id : s.ids) s.words.push_back(Word('s', id));
  std::uniform_real_distribution<float> score(-6.0f, -0.5f);
  for (int i = 0; i < length; ++i) {
    for (uint32_t k = 0; k < 5; ++k) s.table[s.words[i]][Target(s.ids[i], k)] = score(*rng);
    for (int n = 2; n <= 3 && i + n <= length; ++n) {
      std::string source = s.words[i];
      for (int j = 1; j < n; ++j) source += " " + s.words[i + j];
      for (uint32_t k = 0; k < 3; ++k) {
        std::string target = Target(s.ids[i], k);
        for (int j = 1; j < n; ++j) target += " " + Target(s.ids[i + j], k);
        s.table[source][target] = score(*rng);
      }
    }
  }
}

Sentence MakeSentence(std::mt19937_64* rng, int length) {
  Sentence s;
  for (int i = 0; i < length; ++i) {
    s.ids.push_back(static_cast<uint32_t>((*rng)() % kSourceVocabulary));
  }
  FillSentence(rng, &s);
  return s;
}

struct World {
  std::vector<Sentence> sentences[3];  // 10, 20, 40 words
  std::unique_ptr<nlp::fixtures::AlignedBuffer> buffer;
  std::unique_ptr<ApproxMapLM> lm;
  uint64_t stored_ngrams = 0;
};

const World& GetWorld() {
  static const World* world = [] {
    auto* w = new World;
    std::mt19937_64 rng(24);
    const int lengths[3] = {10, 20, 40};
    for (int l = 0; l < 3; ++l) {
      for (int i = 0; i < kSentences; ++i) w->sentences[l].push_back(MakeSentence(&rng, lengths[l]));
    }
    nlp::fixtures::LmBuildOptions options;
    WordIdSimpleFingerprintMap ids(nlp::fixtures::VocabularyDescription(options));
    std::set<std::vector<uint32_t>> seen;
    std::vector<nlp::fixtures::IdNgram> ngrams;
    std::uniform_real_distribution<float> cost(0.1f, 6.0f);
    auto add = [&](std::vector<uint32_t> ngram) {
      if (seen.insert(ngram).second) ngrams.push_back({std::move(ngram), cost(rng)});
    };
    for (uint32_t t = 0; t < kTargetVocabulary; ++t) add({ids.WordId(Word('t', t))});
    add({0});
    add({1});
    // The n-grams a corpus would give the sentences' likely translations.
    for (const auto& group : w->sentences) {
      for (const Sentence& s : group) {
        for (size_t i = 0; i + 1 < s.ids.size(); ++i) {
          for (uint32_t a = 0; a < 5; ++a) {
            for (uint32_t b = 0; b < 5; ++b) {
              const uint32_t x = ids.WordId(Target(s.ids[i], a));
              const uint32_t y = ids.WordId(Target(s.ids[i + 1], b));
              add({x, y});
              if (i + 2 < s.ids.size()) add({x, y, ids.WordId(Target(s.ids[i + 2], a))});
            }
          }
        }
      }
    }
    // Random fill up to the model's size: 45% bigrams, 55% trigrams.
    while (ngrams.size() < kTargetNgrams) {
      const uint32_t a = ids.WordId(Word('t', static_cast<uint32_t>(rng() % kTargetVocabulary)));
      const uint32_t b = ids.WordId(Word('t', static_cast<uint32_t>(rng() % kTargetVocabulary)));
      if (rng() % 100 < 45) {
        add({a, b});
      } else {
        add({a, b, ids.WordId(Word('t', static_cast<uint32_t>(rng() % kTargetVocabulary)))});
      }
    }
    w->stored_ngrams = ngrams.size();
    std::string segment;
    nlp::fixtures::LmBuildReport report;
    CHECK(nlp::fixtures::BuildFromIds(ngrams, options, &segment, &report));
    w->buffer = std::make_unique<nlp::fixtures::AlignedBuffer>(segment);
    bool success = false;
    uint64_t consumed = 0;
    w->lm = std::make_unique<ApproxMapLM>(w->buffer->data(), w->buffer->size(), 8, &success,
                                          &consumed);
    CHECK(success);
    return w;
  }();
  return *world;
}

vesk::LexmoraDecoderOptions MakeOptions(int jump_width) {
  vesk::fixtures::ModeSettings text;
  text.lm_weight = {-1.0f, -0.5f, -2.0f};
  text.monotone_weight = -0.5f;
  text.lm_order = 3;
  text.jump_width = jump_width;
  bool ok = false;
  vesk::LexmoraDecoderOptions options(
      vesk::fixtures::Blob(vesk::fixtures::MakeOptions({text})), &ok);
  CHECK(ok);
  options.lm = GetWorld().lm.get();
  return options;
}

// The 50 sentences of 20 words joined into one sentence of 1,000 words
// (its own table scores; no n-grams across the joins).
const std::vector<Sentence>& JoinedSentence() {
  static const std::vector<Sentence>* joined = [] {
    Sentence s;
    for (const Sentence& part : GetWorld().sentences[1]) {
      s.ids.insert(s.ids.end(), part.ids.begin(), part.ids.end());
    }
    std::mt19937_64 rng(25);
    FillSentence(&rng, &s);
    return new std::vector<Sentence>{std::move(s)};
  }();
  return *joined;
}

void RunDecode(benchmark::State& state, int jump_width, const std::vector<Sentence>& sentences) {
  const World& world = GetWorld();
  vesk::LexmoraDecoder decoder(MakeOptions(jump_width));
  std::vector<std::vector<vesk::LexmoraToken>> tokens;
  for (const Sentence& s : sentences) {
    tokens.emplace_back();
    for (size_t i = 0; i < s.words.size(); ++i) {
      tokens.back().push_back(vesk::LexmoraToken{static_cast<int32_t>(i), s.words[i]});
    }
  }
  int64_t words = 0;
  size_t next = 0;
  for (auto _ : state) {
    const Sentence& s = sentences[next];
    benchmark::DoNotOptimize(decoder.Decode(tokens[next], s.table, false));
    words += static_cast<int64_t>(s.words.size());
    next = (next + 1) % sentences.size();
  }
  state.SetItemsProcessed(words);
  state.counters["words_per_s"] =
      benchmark::Counter(static_cast<double>(words), benchmark::Counter::kIsRate);
  state.counters["ratio_to_10k"] = benchmark::Counter(
      static_cast<double>(words) / 10000.0, benchmark::Counter::kIsRate);
  state.SetLabel(std::to_string(sentences[0].words.size()) + " words, " +
                 std::to_string(world.stored_ngrams) + " n-grams");
}

void BM_Decode(benchmark::State& state) {
  RunDecode(state, 0, GetWorld().sentences[state.range(0)]);
}
void BM_DecodeJump4(benchmark::State& state) {
  RunDecode(state, 4, GetWorld().sentences[state.range(0)]);
}
BENCHMARK(BM_Decode)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeJump4)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The words of BM_Decode*/1 as one sentence (argument: jump width); its
// words/s against theirs shows what sentence length costs per word.
void BM_DecodeJoined(benchmark::State& state) {
  RunDecode(state, static_cast<int>(state.range(0)), JoinedSentence());
}
BENCHMARK(BM_DecodeJoined)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond);

// The language-model feature on the edges of a 20-word sentence's chart:
// every edge scored after each of a set of histories, as the search does.
void BM_LmScore(benchmark::State& state) {
  const World& world = GetWorld();
  const Sentence& s = world.sentences[1][0];
  morva_mt::PhraseTable table{morva_nlp::Config(vesk::fixtures::kEnglish, vesk::fixtures::kGerman)};
  for (const auto& [source, targets] : s.table) {
    morva_mt::SrcPhrase key;
    for (absl::string_view w : absl::StrSplit(source, ' ')) key.emplace_back(w);
    for (const auto& [target, score] : targets) {
      morva_mt::TrgPhrase phrase;
      for (absl::string_view w : absl::StrSplit(target, ' ')) phrase.words.emplace_back(w);
      table[key][phrase] = score;
    }
  }
  std::string sentence;
  for (const std::string& w : s.words) sentence += (sentence.empty() ? "" : " ") + w;
  for (const std::string& w : s.words) {
    nlp::Token* token = table.segment.add_tokens();
    token->set_text(w);
    token->set_output_text(w);
  }
  morva_mt::Chart chart{morva_mt::ChartSpec()};
  chart.Build(table);

  morva_mt::FFSpec_FF spec;
  spec.set_name("OFFLINE_LM");
  morva_mt::FFSpec::FF::Config* config = spec.add_config();
  config->set_label(table.config.label());
  const ApproxMapLM* lm = world.lm.get();
  config->MutableExtension(morva_mt::offline_lm_spec)
      ->set_lm_pointer(std::string(reinterpret_cast<const char*>(&lm), sizeof(lm)));
  morva_mt::OfflineLM feature(spec);
  feature.SetChart(chart);
  uint64_t initial = 0;
  feature.InitState(chart, &initial);

  std::vector<const morva_mt::ChartEdge*> edges;
  for (const morva_mt::Chart::Edge* edge : chart.edges()) edges.push_back(&edge->data());
  // Histories: the states after each edge from the initial state.
  std::vector<uint64_t> states = {initial};
  morva_mt::FFContext context;
  for (const morva_mt::ChartEdge* e : edges) {
    context.edge = e;
    uint64_t next = 0;
    feature.Score(&initial, context, 1, &next);
    states.push_back(next);
  }
  int64_t ngrams = 0;
  size_t h = 0;
  for (auto _ : state) {
    for (const morva_mt::ChartEdge* e : edges) {
      context.edge = e;
      uint64_t next = 0;
      benchmark::DoNotOptimize(feature.Score(&states[h], context, 1, &next));
      ngrams += static_cast<int64_t>(e->trg->words.size());
    }
    h = (h + 1) % states.size();
  }
  state.SetItemsProcessed(ngrams);
  state.counters["ngrams_per_s"] =
      benchmark::Counter(static_cast<double>(ngrams), benchmark::Counter::kIsRate);
  state.counters["ratio_to_5M"] =
      benchmark::Counter(static_cast<double>(ngrams) / 5e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LmScore);

}  // namespace
