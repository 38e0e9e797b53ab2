// Checks the sentence splitter's word, CJK and Thai rules against plain reference
// versions of the same rules, written for clarity rather than speed: words
// from the string splitter with the white-space delimiter, characters from
// ByUTF8CharLength, sentence lengths counted from the sentence start, every
// pattern tried on every word and every character mapped on every step.
#include <random>
#include <string>
#include <vector>

#include "absl/container/flat_hash_set.h"
#include "absl/flags/flag.h"
#include "absl/flags/reflection.h"
#include "absl/strings/str_split.h"
#include "gtest/gtest.h"
#include "i18n/utf8/letter.h"
#include "i18n/utf8/strutil.h"
#include "news/repository/punctuation_mapper/punctuation_mapper.h"
#include "nlp/preproc/internal/thai_sentence_breaker.h"
#include "nlp/preproc/upp2/utf8_whitespace_delimiter.h"
#include "re2/re2.h"
#include "translating/util/sentence_splitter.h"
#include "translating/util/sentence_splitter_internal.h"
#include "translating/util/sentence_splitter_settings.h"
#include "util/utf8/internal/encodingutils.h"
#include "util/utf8/internal/unilib.h"

namespace translating {
namespace {

using i18n::languages::Language;
using sentence_splitter_internal::SplitterSettings;

// Sentence-end marks of the word rules. One entry is two characters long and can only match the
// last two characters of a word together.
const absl::flat_hash_set<std::string>& SentenceEnds() {
  static const auto* ends = new absl::flat_hash_set<std::string>{
      ".", "?", "!", ";", "\xD5\x89", "\xD8\x9F", "\xDB\x94", "\xE1\x81\x8A", "\xE1\x81\x8B",
      "\xE1\x8D\xA2", "\xE1\x9F\x94", "\xE1\x9F\x95", "\xE2\x80\xA4", "\xEF\xB9\x92",
      "\xEF\xBC\x8E", "\xE0\xA5\xA4", "\xE0\xA5\xA5", "\xE0\xA7\xB7",
      "\xE1\x8D\xA1\xE1\x8D\xA1", "|"};
  return *ends;
}

// Sentence ends of the CJK rules, each a single character, matched against the whole current
// character.
const absl::flat_hash_set<std::string>& CJKSentenceEnds() {
  static const auto* ends = new absl::flat_hash_set<std::string>{
      "\xE2\x80\xA4", "\xEF\xB9\x92", "\xEF\xBC\x8E", "\xE3\x80\x82", "\xC7\x83",
      "\xE2\x80\xBC", "\xC2\xA1",     "\xEF\xB9\x97", "\xEF\xBC\x81", "\xC2\xBF",
      "\xE2\x80\xBD", "\xEF\xB9\x96", "\xEF\xBC\x9F"};
  return *ends;
}

bool IsDigitReference(absl::string_view ch) {
  static const auto* digits = [] {
    auto* set = new absl::flat_hash_set<std::string>;
    // Ten consecutive code points from each start value, 50 digits in all, stored as their UTF-8
    // bytes.
    for (char32_t first : {0x30, 0xFF10, 0x660, 0x966, 0x6F0}) {
      for (char32_t cp = first; cp < first + 10; ++cp) {
        char buf[4];
        char32 rune = static_cast<char32>(cp);
        // EncodeRune returns the number of bytes written, which gives the length of the string.
        set->insert(std::string(buf, EncodeRune(buf, &rune)));
      }
    }
    return set;
  }();
  return digits->contains(ch);
}

// The three language-specific marks are tested before the shared set. Korean and Armenian need
// only the last character; Amharic needs two colons.
bool IsSentenceEndReference(absl::string_view prev, absl::string_view last, Language language) {
  if (language == i18n::languages::KOREAN && last == "\xE2\x80\xA6") return true;
  if (language == i18n::languages::AMHARIC && prev == ":" && last == ":") return true;
  if (language == i18n::languages::ARMENIAN && last == ":") return true;
  const std::string both = std::string(prev) + std::string(last);
  // Either the last character or the last two together may match. A word ending in ".." matches on
  // its final "." but is still rejected, because both equals "..".
  if (SentenceEnds().contains(last) || SentenceEnds().contains(both)) return both != "..";
  return false;
}

std::vector<absl::string_view> SplitAfterEllipsesReference(
    const std::vector<absl::string_view>& words) {
  std::vector<absl::string_view> out;
  for (absl::string_view word : words) {
    std::vector<absl::string_view> parts = absl::StrSplit(word, "\xE2\x80\xA6");
    for (absl::string_view part : parts) {
      // Each part except the last loses its split mark to StrSplit; extending the view by the
      // mark's three bytes gives the mark back to the piece before it.
      const bool at_word_end = part.data() + part.size() == word.data() + word.size();
      out.push_back(at_word_end ? part : absl::string_view(part.data(), part.size() + 3));
    }
  }
  return out;
}

void WordRulesReference(absl::string_view text, Language language,
                        const SplitterSettings& settings, std::vector<SentencePiece>* pieces) {
  // Words are the non-empty runs between white-space delimiters; with no words the reference
  // yields nothing, and the test adds the single blank piece.
  std::vector<absl::string_view> words = absl::StrSplit(
      text, nlp::universal_preprocessor::UTF8WhitespaceDelimiter(), absl::SkipEmpty());
  if (words.empty()) return;
  if (language == i18n::languages::KOREAN) words = SplitAfterEllipsesReference(words);
  // Patterns are fully matched against the whole word: a footnote such as "end.[3]", a single
  // capital initial, or a digit run with a period.
  static const RE2 footnote(".+\\.(\\[\\d+\\])+");
  static const RE2 initial("[A-Z]\\.");
  static const RE2 number("\\d+\\.");
  absl::string_view sentence;
  int depth = 0;
  bool in_quote = false;
  std::vector<absl::string_view> sentences;
  for (absl::string_view w : words) {
    if (w.empty()) continue;  // an empty piece after a Korean "…" changes nothing
    if (sentence.empty()) {
      sentence = w;
    } else {
      // The sentence view grows from its first word to the end of the current word, so it spans
      // the white space between its words.
      sentence = absl::string_view(sentence.data(), w.data() + w.size() - sentence.data());
    }
    // Quotes toggle and parentheses nest per byte of the word. A ")" at depth zero is ignored, so
    // depth never goes negative.
    if (!settings.ignore_quotes) {
      for (char c : w) {
        if (c == '"') in_quote = !in_quote;
        if (c == '(') ++depth;
        if (c == ')' && depth > 0) --depth;
      }
    }
    std::vector<absl::string_view> chars = absl::StrSplit(w, ByUTF8CharLength(1));
    const size_t n = chars.size();
    const absl::string_view last = chars[n - 1];
    const absl::string_view second = n >= 2 ? chars[n - 2] : absl::string_view();
    const absl::string_view third = n >= 3 ? chars[n - 3] : absl::string_view();
    const re2::StringPiece word(w.data(), w.size());
    bool do_break = false;
    // A footnote word breaks even after an abbreviation, but only outside quotes and parentheses.
    if (RE2::FullMatch(word, footnote) && depth == 0 && !in_quote) {
      do_break = true;
    } else if (IsSentenceEndReference(second, last, language)) {
      // Once the sentence reaches max_sentence_length characters, quote and parenthesis state is
      // dropped, so a long quoted passage can still end at this mark.
      if (EncodingUtils::UTF8StrLen(sentence.data(), sentence.size()) >=
          settings.max_sentence_length) {
        depth = 0;
        in_quote = false;
      }
      do_break = depth == 0 && !in_quote && !sentence_splitter_internal::IsAbbreviation(language, w) &&
                 !RE2::FullMatch(word, initial) && !RE2::FullMatch(word, number);
    } else if (last.size() == 1 && w.size() >= 2 &&
               IsSentenceEndReference(third, second, language)) {
      // A word whose second-to-last character is a sentence end and whose last byte is a one-byte
      // character breaks only when that byte is a closing '"' outside quotes or an apostrophe, in
      // both cases at depth zero.
      do_break = depth == 0 && ((!in_quote && w.back() == '"') || w.back() == '\'');
    }
    if (do_break) {
      sentences.push_back(sentence);
      sentence = absl::string_view();
      // A break resets the parenthesis depth but keeps the quote state.
      depth = 0;
    }
  }
  if (!sentence.empty()) sentences.push_back(sentence);
  // Views become pieces: each gap before a sentence is a kind-0 piece, each sentence a kind-1
  // piece, and the text after the last sentence one kind-0 piece.
  const char* pos = text.data();
  for (absl::string_view s : sentences) {
    if (s.data() > pos) pieces->emplace_back(s.data() - pos, 0);
    pieces->emplace_back(s.size(), 1);
    pos = s.data() + s.size();
  }
  if (pos < text.data() + text.size()) pieces->emplace_back(text.data() + text.size() - pos, 0);
}

// The text is scanned by length (a NUL byte is an ordinary character) and a
// blank rest is not a sentence.
void CJKRulesReference(absl::string_view text, const SplitterSettings& settings,
                       std::vector<SentencePiece>* pieces) {
  size_t start = 0, cur = 0;
  std::string previous;
  bool in_quote = false;
  int depth = 0;
  // A NUL byte counts as a one-byte character, so the scan runs over the whole length.
  auto char_length = [&](size_t at) -> size_t {
    return text[at] == '\0' ? 1 : EncodingUtils::UTF8FirstCharLength(text.data() + at);
  };
  while (cur < text.size()) {
    const size_t n = char_length(cur);
    const std::string ch(text.substr(cur, n));
    std::string mapped(MapPunctuation(ch));
    if (!settings.ignore_quotes) {
      if (mapped == "\"") {
        in_quote = !in_quote;
      } else if (mapped == "(") {
        ++depth;
      } else if (mapped == ")") {
        if (depth > 0) --depth;
      } else if (ch == "\xE3\x80\x8C") {
        in_quote = true;
      } else if (ch == "\xE3\x80\x8D") {
        in_quote = false;
      }
    }
    size_t next = cur + n;
    if (CJKSentenceEnds().contains(ch)) {
      // Unlike the fast version, which counts incrementally, this one recounts the characters from
      // the sentence start at every end mark.
      if (EncodingUtils::UTF8StrLen(text.data() + start, next - start) >=
          settings.max_sentence_length) {
        in_quote = false;
        depth = 0;
      }
      if (depth == 0 && !in_quote) {
        const std::string following =
            next < text.size() ? std::string(text.substr(next, char_length(next))) : "";
        // An end mark between two digits is not a cut; previous holds the folded form of the
        // character before the mark.
        if (!(IsDigitReference(following) && IsDigitReference(previous))) {
          pieces->emplace_back(next - start, 1);
          size_t skip = next;
          // strchr also finds the string's terminating NUL, so a NUL byte must be excluded
          // explicitly from the skipped white space.
          while (skip < text.size() && strchr(" \t\n\v\f\r", text[skip]) != nullptr &&
                 text[skip] != '\0') {
            ++skip;
          }
          if (skip > next) pieces->emplace_back(skip - next, 0);
          // Clearing mapped leaves previous empty after a cut, so the next end mark does not see a
          // digit before it.
          mapped.clear();
          start = next = skip;
        }
      }
    }
    previous = mapped;
    cur = next;
  }
  if (cur > start) {
    const absl::string_view rest = text.substr(start);
    // A rest made only of white space becomes a kind-0 piece instead of a sentence.
    const bool blank = WhitespaceSpan(rest.data(), rest.size()) == static_cast<int32_t>(rest.size());
    pieces->emplace_back(cur - start, blank ? 0 : 1);
  }
}

// The script test as the pattern alone answers it.
bool PlainContainsSoutheastAsianScript(absl::string_view text) {
  static const RE2* pattern = new RE2("[\\p{Thai}\\p{Lao}\\p{Myanmar}\\p{Khmer}]");
  return RE2::PartialMatch(re2::StringPiece(text.data(), text.size()), *pattern);
}

void ThaiRulesReference(absl::string_view text, std::vector<SentencePiece>* pieces) {
  // Tokens are separated only by space, tab, newline and carriage return; any other white space
  // stays inside a token.
  std::vector<absl::string_view> tokens =
      absl::StrSplit(text, absl::ByAnyChar(" \t\n\r"), absl::SkipEmpty());
  ThaiSentenceBreaker breaker;
  size_t pos = 0, total = 0;
  for (size_t i = 0; i < tokens.size();) {
    const size_t b = tokens[i].data() - text.data();
    if (b > pos) {
      pieces->emplace_back(b - pos, 0);
      total += b - pos;
    }
    size_t last = i;
    // Tokens join into one sentence until the breaker asks for a break between two neighbours, and
    // it is only asked when one of them holds the script.
    while (last + 1 < tokens.size()) {
      const std::string left(tokens[last]), right(tokens[last + 1]);
      if ((PlainContainsSoutheastAsianScript(left) || PlainContainsSoutheastAsianScript(right)) &&
          breaker.ShouldBeBroken(left, right, "noneshort")) {
        break;
      }
      ++last;
    }
    const size_t end = tokens[last].data() + tokens[last].size() - text.data();
    pieces->emplace_back(end - b, 1);
    total += end - b;
    pos = end;
    i = last + 1;
  }
  // Covers the text after the last token. With no tokens, a non-empty text becomes one kind-0
  // piece of its full length.
  if (text.size() > total) pieces->emplace_back(text.size() - total, 0);
}

TEST(SentenceSplitterReferenceTest, FastRulesAgreeWithPlainOnes) {
  // Atoms mix sentence marks, quotes, brackets, several kinds of white space, a NUL byte, invalid
  // and truncated byte sequences, abbreviations and non-Latin characters. This lets random
  // concatenations reach each rule's edge cases.
  const std::vector<std::string> atoms = {
      "a", "Z", "J.", "1", "12.", ".", "..", "?", "!", ";", ":", "::", "|", "\"", "'", "(", ")",
      ".[2]", "[3]", " ", "  ", "\t", "\n", "\v", std::string(1, '\0'), "\xFF", "\xE2\x80",
      "\xE2\x80\xA6", "\xE3\x80\x82", "\xE3\x80\x8C", "\xE3\x80\x8D", "\xEF\xBC\x8E",
      "\xEF\xBC\x93", "\xEF\xBC\x88", "\xEF\xBC\x89", "\xE2\x80\x9C", "\xEF\xBD\xA2",
      "\xC2\xA1", "\xE3\x80\x80", "\xC2\xA0", "\xE1\x8D\xA1", "\xE0\xA5\xA4", "\xD5\x89",
      "Dr.", "U.S.", "p.m.", "\xE0\xB8\x81", "\xE0\xB8\x81\xE0\xB8\x81\xE0\xB8\x81\xE0\xB8\x81",
      "\xE0\xBA\x81", "\r", "\xC3\xA9", "\xE4\xB8\x80", "\xF0\x9F\x98\x80", "\xEF\xBB\xBF",
      // Thai baht sign (common script), U+0E4F, a Khmer letter, a long Thai word.
      "\xE0\xB8\xBF", "\xE0\xB9\x8F", "\xE1\x9E\x80",
      "\xE0\xB8\xA7\xE0\xB8\xB1\xE0\xB8\x99\xE0\xB8\x99\xE0\xB8\xB5\xE0\xB9\x89\xE0\xB8\xAD"
      "\xE0\xB8\xB2\xE0\xB8\x81\xE0\xB8\xB2\xE0\xB8\xA8\xE0\xB8\x94\xE0\xB8\xB5"};
  const Language languages[] = {
      i18n::languages::ENGLISH, i18n::languages::KOREAN,   i18n::languages::AMHARIC,
      i18n::languages::ARMENIAN, i18n::languages::UNKNOWN_LANGUAGE, i18n::languages::HINDI,
      i18n::languages::JAPANESE, i18n::languages::CHINESE,  i18n::languages::THAI};
  // Restores both flags when the test ends, even after a failed assertion.
  absl::FlagSaver flags;  // restored even when an ASSERT ends the test
  std::mt19937 rng(61);
  for (int round = 0; round < 4000; ++round) {
    std::string text;
    // Up to 29 atoms per text; zero atoms gives the empty text.
    for (int i = rng() % 30; i > 0; --i) text += atoms[rng() % atoms.size()];
    const Language language = languages[round % std::size(languages)];
    SplitterSettings settings;
    settings.ignore_quotes = round % 7 == 0;
    // Every third round uses a small limit of 1 to 12 characters, so the length-based reset of
    // quote state is reached often.
    settings.max_sentence_length = round % 3 == 0 ? 1 + rng() % 12 : 1000;
    // ComputeSentencePieces reads its settings from these flags, so they must match the settings
    // passed to the references.
    absl::SetFlag(&FLAGS_sentence_splitter_ignore_quotes, settings.ignore_quotes);
    absl::SetFlag(&FLAGS_max_sentence_length, settings.max_sentence_length);

    std::vector<SentencePiece> pieces;
    ComputeSentencePieces(text, language, &pieces);

    // The references run on the text with each bad byte replaced by '?', the same working text the
    // splitter uses, so piece lengths carry over.
    const std::string working = UniLib::CoercedToStructurallyValid(
        text.data(), static_cast<int32_t>(text.size()), '?');
    std::vector<SentencePiece> expected;
    // THAI text without the script falls back to the English word rules, as in the splitter.
    if (language == i18n::languages::JAPANESE || language == i18n::languages::CHINESE) {
      CJKRulesReference(working, settings, &expected);
    } else if (language == i18n::languages::THAI && PlainContainsSoutheastAsianScript(working)) {
      ThaiRulesReference(working, &expected);
    } else {
      WordRulesReference(working,
                         language == i18n::languages::THAI ? i18n::languages::ENGLISH : language,
                         settings, &expected);
    }
    // Mirrors the splitter: when no piece is produced, the whole input becomes one kind-0 piece.
    if (expected.empty()) expected.emplace_back(text.size(), 0);
    // The fixed seed makes a failing round reproducible from the printed round number.
    ASSERT_EQ(pieces, expected) << "round " << round << " language " << language;
  }
}

// Tries every Basic Multilingual Plane code point except surrogates, alone and with an ASCII
// neighbour on either side.
TEST(SentenceSplitterReferenceTest, ScriptTestAgreesWithPattern) {
  for (char32 cp = 0; cp < 0x10000; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    char bytes[4];
    const std::string ch(bytes, EncodeRune(bytes, &cp));
    for (const std::string& text : {ch, ch + "a", "a" + ch}) {
      ASSERT_EQ(PlainContainsSoutheastAsianScript(text),
                sentence_splitter_internal::ContainsSoutheastAsianScript(text))
          << std::hex << cp;
    }
  }
}

}  // namespace
}  // namespace translating
