// Stand-in engines for tests of the dictionary state and its roads.
//
// FakePhraseDecoder translates monotonically: at each position the longest
// source phrase of the phrase table wins, with its cheapest target (the
// first on ties); tokens without a phrase pass through, and so does every
// token of an input of more than 32767 tokens (as the real decoder, which
// counts them in 16 bits, does). It is built only from options that hold
// the text mode. FakeNmtDecoder maps each source
// word piece (its begin-of-word mark dropped) through `pieces` to a marked
// target piece (unknown pieces are dropped, the end marker never aligned) with the attention of a piece on its own output 1.0; an
// input of only unknown pieces yields an empty output.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_TESTING_FAKE_ENGINES_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_TESTING_FAKE_ENGINES_H_

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "translating/native_app/dictionary/dict_state.h"
#include "translating/native_app/dictionary/translation_engines.h"

namespace translating::native_app::mergeddict::fixtures {

struct EngineCounters;

class FakePhraseDecoder : public PhraseDecoder {
 public:
  // `counters` may be null.
  explicit FakePhraseDecoder(const PhraseDecoderOptions& options,
                             EngineCounters* counters = nullptr);
  bool SetMode(int mode) override;
  const PhraseDecoderOptions& options() const override { return options_; }
  const PhraseModeOptions& mode_options() const override { return options_.modes.at(mode_); }
  std::vector<PhrasePiece> Decode(const std::vector<PhraseToken>& inputs,
                                  const PhraseTable& table, bool pass_through) override;

 private:
  PhraseDecoderOptions options_;
  int mode_;
  EngineCounters* counters_;
};

// Counts what the factories and the neural decoders were asked for.
struct EngineCounters {
  std::atomic<int> phrase_decoders{0};
  std::atomic<int> nmt_decoders{0};
  std::atomic<int> nmt_batches{0};        // calls of FakeNmtDecoder::Decode
  std::atomic<int> nmt_longest_input{0};  // pieces of the longest input line
  std::atomic<int> phrase_longest_input{0};  // tokens of the longest phrase input
};

class FakeNmtDecoder : public NmtDecoder {
 public:
  // `counters` may be null.
  explicit FakeNmtDecoder(std::map<std::string, std::string> pieces,
                          EngineCounters* counters = nullptr)
      : pieces_(std::move(pieces)), counters_(counters) {}
  void Decode(const std::vector<std::string>& inputs, ThreadPool* pool,
              std::vector<std::unique_ptr<offline::DecodeOut>>* outputs) override;

 private:
  std::map<std::string, std::string> pieces_;
  EngineCounters* counters_;
};

// Factories of the fakes; `counters` (may be null) must outlive them.
TranslationEngines FakeEngines(std::map<std::string, std::string> nmt_pieces = {},
                               EngineCounters* counters = nullptr);

}  // namespace translating::native_app::mergeddict::fixtures

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_TESTING_FAKE_ENGINES_H_
