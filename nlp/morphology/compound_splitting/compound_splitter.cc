/*
 * Splits words of supported languages into compound parts by a cheapest-path search over
 * characters. The constructor builds one scorer per vocabulary, all sharing one word mapper, plus
 * a set of (language, hashed mapped word) exceptions. Validate checks the same vocabularies
 * without building anything and rejects a repeated language, on which the constructor would die,
 * so it belongs before construction. Split strips separable affixes, searches the mapped rest for
 * the cheapest cover by scorer candidates, and rebuilds the parts in order. It then handles
 * linking morphemes and recases the parts after the word. SplitText applies Split to every
 * blank-separated token of TAB-separated lines.
 */
#include "nlp/morphology/compound_splitting/compound_splitter.h"

#include <algorithm>
#include <limits>

#include "absl/memory/memory.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "base/log_escape.h"
#include "base/logging.h"
#include "i18n/languages/internal/languages.h"
#include "i18n/utf8/letter.h"
#include "util/hash/string_hash.h"
#include "util/utf8/internal/unilib.h"

namespace nlp {
namespace {

// Marks unreachable positions and forbidden candidates; every test against it is written as !(x <
// kImpossible).
constexpr double kImpossible = std::numeric_limits<double>::max();
// Caps the search window per start even when the scorer allows longer parts.
constexpr int32_t kMaxPartCharacters = 50;

const char* LanguageName(int32_t language) {
  return i18n::languages::LanguageName(static_cast<i18n::languages::Language>(language));
}

// The text cut into single characters; a truncated or malformed sequence
// counts as a one-byte character.
std::vector<std::string> Characters(const std::string& text) {
  std::vector<std::string> chars;
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    // Length comes from the lead byte: below 0xC0 is ASCII or a stray continuation byte, one byte;
    // otherwise 2, 3 or 4 bytes.
    size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // A sequence cut off by the end of the text, or one whose follow bytes are not continuation
    // bytes, falls back to one byte, so each step advances by at least one.
    if (i + length > text.size()) length = 1;
    for (size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
        length = 1;
        break;
      }
    }
    chars.emplace_back(text, i, length);
    i += length;
  }
  return chars;
}

// The best way found to reach a position: where its last part starts and that part's form; back -1
// means unreached.
struct SearchNode {
  int32_t back = -1;
  std::string part;
};

}  // namespace

CompoundSplitter::CompoundSplitter(const CompoundVocabularies& vocabularies)
    : word_mapper_(std::make_unique<WordMapper>(WordMapper::kSpec)) {
  for (const CompoundVocabulary& vocab : vocabularies.vocabulary()) {
    const int32_t language = vocab.language();
    VLOG(1) << "Add vocab for: " << LanguageName(language) << "\t" << vocab.entries_size();
    for (uint64_t exception : vocab.exceptions()) {
      // Exceptions are stored as 32-bit values, matching the truncated fingerprint that Split
      // looks up.
      exception_list_.emplace(language, static_cast<uint32_t>(exception));
    }
    // A second vocabulary for one language fails this CHECK; Validate reports that case as an
    // error instead.
    CHECK(scorers_
              .emplace(language, absl::make_unique<CompoundSplitterScorer>(
                                     vocab, word_mapper_.get()))
              .second);
  }
}

bool CompoundSplitter::Validate(const CompoundVocabularies& vocabularies, std::string* error) {
  std::unordered_set<int32_t> languages;
  for (const CompoundVocabulary& vocab : vocabularies.vocabulary()) {
    if (!languages.insert(vocab.language()).second) {
      *error = absl::StrCat("two compound vocabularies for language ", vocab.language());
      return false;
    }
    // The morpheme reason is wrapped with the language, replacing *error with a string that
    // contains the old reason.
    if (!ValidateCompoundMorphemes(vocab.morphemes(), error)) {
      *error = absl::StrCat("compound vocabulary for language ", vocab.language(), ": ", *error);
      return false;
    }
  }
  return true;
}

bool CompoundSplitter::IsLanguageSupported(int32_t language) const {
  return scorers_.count(language) != 0;
}

bool CompoundSplitter::Split(const std::string& word, int32_t language,
                             const bool* attach_linking_morphemes,
                             std::vector<std::string>* parts) const {
  // Cleared first, so every false return leaves no parts.
  parts->clear();
  const auto found = scorers_.find(language);
  if (found == scorers_.end()) {
    VLOG(1) << "Unsupported language " << LanguageName(language);
    return false;
  }
  const std::string mapped = word_mapper_->Map(language, word);
  // Only the low 32 bits of the fingerprint are kept, the width the exceptions are stored in.
  const uint32_t hash = static_cast<uint32_t>(Fingerprint64(mapped));
  VLOG(5) << "HASH: " << base::EscapeForLog(mapped) << "\t" << static_cast<int32_t>(hash);
  if (exception_list_.count(std::make_pair(language, hash)) != 0) {
    VLOG(1) << "Word " << base::EscapeForLog(word) << " found in exception list";
    return false;
  }

  const CompoundSplitterScorer& scorer = *found->second;
  std::string rest = word;
  // The prefix is cut off before the suffix is searched, so the two cannot claim the same bytes.
  // Only the remaining rest is mapped.
  const SeparableAffix prefix = scorer.FindSeparablePrefix(rest);
  rest.erase(0, prefix.affix.size());
  const SeparableAffix suffix = scorer.FindSeparableSuffix(rest);
  rest.resize(rest.size() - suffix.affix.size());
  rest = word_mapper_->Map(language, rest);
  VLOG(1) << "SEPARABLE PREFIX: " << base::EscapeForLog(prefix.affix) << " "
          << base::EscapeForLog(prefix.replacement);
  VLOG(1) << "SEPARABLE SUFFIX: " << base::EscapeForLog(suffix.affix) << " "
          << base::EscapeForLog(suffix.replacement);
  VLOG(1) << "Preprocessed input text: " << base::EscapeForLog(rest);
  const bool no_affixes = prefix.affix.empty() && suffix.affix.empty();

  const std::vector<std::string> chars = Characters(rest);
  const int32_t n = static_cast<int32_t>(chars.size());
  // A word is too short only with fewer than twice the minimum part length and no affix. With a
  // minimum of 3, a five-character word without affixes stops here and a six-character one goes
  // on.
  if (n < 2 * static_cast<int64_t>(scorer.min_part_length()) && no_affixes) {
    VLOG(1) << "CS WORD TOO SHORT";
    return false;
  }

  // Cheapest cover of characters [0, t) ending with part nodes[t].part.
  const int32_t max_length = std::min(scorer.max_part_length(), kMaxPartCharacters);
  // cost[t] is the cheapest cover of the first t characters, and nodes[t] records how it was
  // reached. For n = 4 with parts [0,2) and [2,4) of value 1 each: cost[2] = 1 with back 0,
  // cost[4] = 2 with back 2, and the backtrace yields both parts.
  std::vector<SearchNode> nodes(n + 1);
  std::vector<double> cost(n + 1, kImpossible);
  cost[0] = 0;
  std::string substring;
  std::vector<CompoundCandidate> candidates;
  for (int32_t f = 0; f < n; ++f) {
    // Only positions that some earlier part reaches can start a part.
    if (!(cost[f] < kImpossible)) continue;
    substring.clear();
    // The sum is taken in 64 bits before clamping to n.
    const int32_t end = static_cast<int32_t>(std::min<int64_t>(int64_t{f} + max_length, n));
    for (int32_t t = f + 1; t <= end; ++t) {
      substring += chars[t - 1];
      // middle means neither the word's first part nor its last.
      const bool middle = f != 0 && t != n;
      const bool last = t == n;
      scorer.GetCandidates(substring, &candidates);
      for (const CompoundCandidate& candidate : candidates) {
        double value = scorer.LocalCost(candidate.form, middle, last) + candidate.cost;
        // Two linking morphemes in a row are forbidden in the middle. nodes[f].part is the part
        // ending at f on the current best path, and it is empty at f = 0.
        if (middle && scorer.IsLinkingMorpheme(candidate.form) &&
            scorer.IsLinkingMorpheme(nodes[f].part)) {
          value = kImpossible;
        }
        // A head suffix may not end the word right after a linking morpheme.
        if (last && scorer.IsHeadSuffix(candidate.form) &&
            scorer.IsLinkingMorpheme(nodes[f].part)) {
          continue;
        }
        // The strict < keeps the candidate found first on a tie.
        if (!(value < kImpossible) || !(cost[f] + value < cost[t])) continue;
        VLOG(3) << "localcosts: " << value << " " << base::EscapeForLog(candidate.form);
        cost[t] = cost[f] + value;
        nodes[t].back = f;
        nodes[t].part = candidate.form;
      }
    }
  }

  // e is where the last part starts: -1 if the rest cannot be covered, 0 if one part covers all of
  // it.
  const int32_t e = nodes[n].back;
  if (e == -1 && no_affixes) {
    VLOG(1) << "CS NOTHING FOUND";
    return false;
  }
  // With affixes, a rest that one part or no part covers still yields the prefix replacement, the
  // mapped rest and the suffix replacement, each only when nonempty. Without affixes, e is 0 here,
  // and the word returns true with no parts, which SplitText treats as unchanged.
  if (e <= 0) {
    if (no_affixes) {
      VLOG(1) << "CS WORD CAN BE EXPLAINED BUT NO SPLITS FOUND";
      return true;
    }
    if (!prefix.affix.empty() && !prefix.replacement.empty()) {
      parts->push_back(prefix.replacement);
    }
    if (!rest.empty()) parts->push_back(rest);
    if (!suffix.affix.empty() && !suffix.replacement.empty()) {
      parts->push_back(suffix.replacement);
    }
    VLOG(1) << "CS WORD CAN BE EXPLAINED WITH SEPARABLE AFFIXES";
    return true;
  }

  VLOG(2) << "Scores for word " << base::EscapeForLog(word);
  std::vector<std::string> reversed;
  // Parts are gathered back to front (suffix replacement, then the backtrace from n, then the
  // prefix replacement) and reversed afterwards.
  if (!suffix.affix.empty() && !suffix.replacement.empty()) {
    reversed.push_back(suffix.replacement);
  }
  for (int32_t d = n; d > 0; d = nodes[d].back) {
    VLOG(2) << base::EscapeForLog(nodes[d].part) << ":" << cost[d];
    reversed.push_back(nodes[d].part);
  }
  if (!prefix.affix.empty() && !prefix.replacement.empty()) {
    reversed.push_back(prefix.replacement);
  }
  std::vector<std::string> found_parts(reversed.rbegin(), reversed.rend());

  const bool attach = attach_linking_morphemes != nullptr && *attach_linking_morphemes;
  // Only interior parts are looked at, so a linking morpheme in first or last place stays. Each
  // interior one is emptied, after being appended to the part before it when attach is set: if s
  // is a linking morpheme, [haus, s, tür] with attach becomes [hauss, "", tür].
  for (size_t i = 1; i + 1 < found_parts.size(); ++i) {
    VLOG(1) << "Compound part: " << base::EscapeForLog(found_parts[i]);
    if (scorer.IsLinkingMorpheme(found_parts[i])) {
      if (attach) found_parts[i - 1] += found_parts[i];
      found_parts[i].clear();
    }
  }
  *parts = absl::StrSplit(absl::StrJoin(found_parts, " "), ' ', absl::SkipEmpty());

  // Parts follow the word's case. They are lowercased if the word is all lower or mixed starting
  // lower, uppercased if it is all upper, and given a capital first letter if it is first-upper or
  // mixed starting upper; any other class leaves them as they are.
  const int32_t capitalization =
      GetCapitalizationFromUTF8String(word.data(), static_cast<int32_t>(word.size()));
  const bool first_upper = capitalization == FIRST_UPPER ||
                           (capitalization == MIXED_CASE && FirstCharIsUpper(word.c_str()));
  const bool all_lower = capitalization == ALL_LOWER ||
                         (capitalization == MIXED_CASE && !FirstCharIsUpper(word.c_str()));
  for (std::string& part : *parts) {
    if (all_lower) {
      part = UniLib::ToLower(part.data(), static_cast<int32_t>(part.size()));
    } else if (capitalization == ALL_UPPER) {
      ToUpperInPlace(&part);
    } else if (first_upper) {
      UppercaseFirstLetter(&part);
    }
  }
  if (capitalization != ALL_LOWER && capitalization != ALL_UPPER && capitalization != FIRST_UPPER &&
      capitalization != MIXED_CASE) {
    VLOG(1) << "Keep word " << base::EscapeForLog(word) << " lowercased";
  }
  return true;
}

bool CompoundSplitter::SplitText(int32_t language, const bool* attach_linking_morphemes,
                                 std::string* text) const {
  if (!IsLanguageSupported(language)) return false;
  bool produced = false;
  // Each line and token is rebuilt with the separator it was cut at, so blanks and TABs stay in
  // place and only split tokens change.
  std::vector<std::string> lines = absl::StrSplit(*text, '\t');
  std::vector<std::string> parts;
  for (std::string& line : lines) {
    VLOG(1) << "Line of " << line.size() << " bytes";
    std::vector<std::string> tokens = absl::StrSplit(line, ' ');
    for (std::string& token : tokens) {
      // Split clears parts first, so a token that is not split leaves parts empty and stays as it
      // was.
      Split(token, language, attach_linking_morphemes, &parts);
      if (parts.empty()) continue;
      produced = true;
      token = absl::StrJoin(parts, " ");
    }
    line = absl::StrJoin(tokens, " ");
  }
  *text = absl::StrJoin(lines, "\t");
  VLOG(1) << "Text of " << text->size() << " bytes";
  // True when at least one token was replaced by its parts.
  return produced;
}

}  // namespace nlp
