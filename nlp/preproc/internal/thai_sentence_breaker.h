// ThaiSentenceBreaker decides whether a sentence boundary lies between two
// adjacent pieces of Thai, Lao, Khmer or Myanmar text, from their lengths
// (in code points) and the characters at their edges, under a strategy named
// by a substring of the strategy string, tested in this order:
//   "noneshort"  a short piece (< 13 code points) on either side breaks only
//                after ! . ; ? and never after a short piece ending in ".";
//                between long pieces it breaks unless the left one ends in
//                punctuation that is not a sentence mark.
//   "after25ng"  breaks after a left piece of more than 8 code points, except
//                before a bracket and after non-final punctuation.
// Any other strategy is a fatal error ("Unrecognized Thai reordering
// strategy: "). Empty pieces never break. Invalid UTF-8 counts one space per
// bad byte.
//
// The unit operations apply the same decision to preprocessed text: BreakUnits
// merges adjacent units into sentences and, when the options contain
// "add_periods", ends each sentence that lacks ! . ; ? with a "." token.
//
// Every test is virtual so a subclass can change one. One breaker serves one
// thread at a time; it holds no state beyond its fixed letter set.
#ifndef NLP_PREPROC_INTERNAL_THAI_SENTENCE_BREAKER_H_
#define NLP_PREPROC_INTERNAL_THAI_SENTENCE_BREAKER_H_

#include <memory>
#include <string>

#include "absl/strings/string_view.h"
#include "i18n/utf8/unicodeset.h"
#include "nlp/postproc/legacy/preproc_text.h"
#include "util/utf8/internal/unicodetext.h"

// The strategy the sentence splitter uses: "noneshort".
extern const char kDefaultThaiStrategy[];

class ThaiSentenceBreaker {
 public:
  ThaiSentenceBreaker();
  virtual ~ThaiSentenceBreaker();
  ThaiSentenceBreaker(const ThaiSentenceBreaker&) = delete;
  ThaiSentenceBreaker& operator=(const ThaiSentenceBreaker&) = delete;

  // Rebuilds in into out, one output unit per sentence. With merge clear every
  // input unit is a sentence.
  virtual void BreakUnits(const PreprocText& in, const std::string& options, bool merge,
                          PreprocText* out);
  // Whether a sentence boundary lies between left and right (UTF-8).
  virtual bool ShouldBeBroken(const std::string& left, const std::string& right,
                              const std::string& strategy);
  // The same decision for callers that ask about each piece more than once:
  // left_text and right_text are left and right as PrepareText views them;
  // left and right themselves are only logged.
  bool ShouldBeBrokenPrepared(const UnicodeText& left_text, const UnicodeText& right_text,
                              absl::string_view left, absl::string_view right,
                              const std::string& strategy);
  // Views text as ShouldBeBroken reads it: text itself when interchange-valid,
  // else a copy in *storage with a space for every bad byte. *view points at
  // text or *storage, which must outlive it.
  static void PrepareText(absl::string_view text, std::string* storage, UnicodeText* view);
  // ShouldBeBroken of the units' texts (token surfaces without separator).
  virtual bool ShouldBreakUnits(const PreprocTextUnit& left, const PreprocTextUnit& right,
                                const std::string& strategy);
  // options contain "add_periods" and the unit's text is non-empty and does
  // not end a sentence.
  virtual bool ShouldAddPeriod(const PreprocTextUnit& unit, const std::string& options);

  virtual bool IsShort(const UnicodeText& text);
  virtual bool StartsWithBracket(const UnicodeText& text);
  virtual bool EndsSentence(const UnicodeText& text);
  virtual bool EndsWithPunctuation(const UnicodeText& text);
  virtual bool EndsWithPeriod(const UnicodeText& text);

  // Some character of text is a Thai letter or of the Lao, Khmer or Myanmar
  // script.
  bool ContainsLetter(const std::string& text) const;

 private:
  std::unique_ptr<i18n_utils::UnicodeSet> letters_;
};

#endif  // NLP_PREPROC_INTERNAL_THAI_SENTENCE_BREAKER_H_
