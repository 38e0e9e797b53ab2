/*
 * Tokenizes each segment's text with the universal preprocessor singleton and rebuilds the segment
 * around the resulting tokens. Init turns the options into the component list to run and the
 * normalization switches, and ValidateOptions checks the same options without applying them.
 * Tokenize reads each segment's text and its rift groups, one group per word. TokenizeText then
 * runs pre-normalization, translation-tag extraction, the preprocessor, alignment of the groups to
 * tokens, token splitting and post-normalization, keeping one group per token once the tokens
 * exist. The result is written into a new PreprocSegment, which is swapped with the caller's
 * wrapper.
 */
#include "nlp/preproc/internal/preproc_universal_preprocessing.h"

#include <iterator>
#include <map>
#include <utility>

#include "absl/strings/str_cat.h"
#include "absl/strings/str_split.h"
#include "base/logging.h"
#include "nlp/common/public/nlp_component_registrar.h"
#include "nlp/components/component_spec.h"
#include "nlp/components/component_utilities.h"
#include "nlp/morva/nlp/languages.h"
#include "absl/strings/numbers.h"
#include "nlp/preproc/internal/preproc_utilities.h"
#include "nlp/preproc/upp2/check_text.h"
#include "nlp/preproc/upp2/universal_preprocessor2.h"
#include "re2/re2.h"
#include "unicode/utf8.h"

namespace nlp {
namespace {

using universal_preprocessor::UniversalPreprocessor2;

// These must match IsWordSeparator, because word counts and the glued-word checks in
// ExtractTranslationTags rely on both.
constexpr char kWordSeparators[] = " \t\n";

bool IsWordSeparator(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// Empty pieces are skipped, so leading, trailing and repeated separators yield no words: " a  b\n"
// gives 2.
std::vector<absl::string_view> Words(absl::string_view text) {
  return absl::StrSplit(text, absl::ByAnyChar(kWordSeparators), absl::SkipEmpty());
}

size_t CountWords(absl::string_view text) { return Words(text).size(); }

const RE2& TranslationTagPattern() {
  // Group 1 is the whole markup, groups 2 and 3 are the double- or single-quoted translation, and
  // group 4 is the content. The lazy match makes each match end at the first closing tag.
  static const RE2* const re = new RE2(
      "(<translation\\s+text\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)')\\s*>(.*?)</translation\\s*>)");
  return *re;
}

// The short names of the universal preprocessor's built-in specs.
bool IsKnownUppComponent(absl::string_view name) {
  // "segment" is accepted in addition to the built-in specs' short names.
  if (name == "segment") return true;
  for (absl::string_view spec :
       absl::StrSplit(UniversalPreprocessor2::BuiltInComponentSpecs(), ',', absl::SkipEmpty())) {
    if (ComponentSpec::ShortNameOf(spec) == name) return true;
  }
  return false;
}

}  // namespace

// Out-of-class definition of the static constexpr array, which is needed where it is odr-used
// before C++17.
constexpr char PreprocUniversalPreprocessing::kOfflineTodo[];

PreprocUniversalPreprocessing::PreprocUniversalPreprocessing()
    : thai_sentence_breaking_strategy_("after25ng"),
      upp_todo_(UniversalPreprocessor2::GetDefaultTodo()) {}

PreprocUniversalPreprocessing::~PreprocUniversalPreprocessing() = default;

// Every setting is first reset to its default, so repeated Init calls do not carry over earlier
// options. An unknown key or an unparsable bool ends the process.
void PreprocUniversalPreprocessing::Init(const std::string& options) {
  SetMode(PREPROC_TOKENIZE);
  thai_sentence_breaking_strategy_ = "after25ng";
  upp_todo_ = UniversalPreprocessor2::GetDefaultTodo();
  skip_pre_normalization_ = false;
  skip_post_normalization_ = false;
  bool use_offline_settings = false;
  ComponentOptionPairs pairs;
  ParseComponentOptions(options, &pairs);
  for (const auto& [key, value] : pairs) {
    if (key == "thai_sentence_breaking_strategy") {
      thai_sentence_breaking_strategy_ = value;
    } else if (key == "upp_todo") {
      upp_todo_ = value;
    } else if (key == "use_offline_settings") {
      CHECK_WITH_TEXT(absl::SimpleAtob(value, &use_offline_settings),
                      "strings::safe_strtob(value, &use_offline_settings)")
          << "Could not parse bool '" << value << "'";
    } else if (key == "skip_pre_normalization") {
      CHECK_WITH_TEXT(absl::SimpleAtob(value, &skip_pre_normalization_),
                      "strings::safe_strtob(value, &skip_pre_normalization_)");
    } else if (key == "skip_post_normalization") {
      CHECK_WITH_TEXT(absl::SimpleAtob(value, &skip_post_normalization_),
                      "strings::safe_strtob(value, &skip_post_normalization_)");
    } else {
      LOG(FATAL) << "Unknown option \"" << key << "\"";
    }
  }
  // Applied after the loop, so offline settings override upp_todo whatever the order of the
  // options.
  if (use_offline_settings) upp_todo_ = kOfflineTodo;
  ignored_characters_ = {0x00AD, 0x2028, 0x2029, 0x202F};
  const UniversalPreprocessor2* upp = UniversalPreprocessor2::GetSingleton();
  CHECK_WITH_TEXT(upp != nullptr,
                  "universal_preprocessor::UniversalPreprocessor2::GetSingleton() != nullptr");
  // Names whose component is not linked in (or unknown) are left out.
  run_todo_ = upp->AvailableTodo(upp_todo_);
  // Counts the colon-separated names, ignoring empty ones. For example, "a:b:c" against an
  // available "a:c" gives 3 vs. 2 and logs the warning.
  const auto count = [](absl::string_view todo) {
    return std::vector<absl::string_view>(absl::StrSplit(todo, ':', absl::SkipEmpty())).size();
  };
  if (count(run_todo_) != count(upp_todo_)) {
    LOG(WARNING) << "Universal preprocessor components that are not linked in are skipped; "
                 << "running: " << run_todo_;
  }
}

// Mirrors Init but reports problems through `error` instead of ending the process. Component names
// are checked against the known built-ins, not against what is linked in, so Init may still skip a
// name accepted here. The Thai strategy value is not checked.
bool PreprocUniversalPreprocessing::ValidateOptions(const std::string& options,
                                                    std::string* error) const {
  ComponentOptionPairs pairs;
  if (!ParseComponentOptions(options, &pairs, error)) return false;
  for (const auto& [key, value] : pairs) {
    bool flag;
    if (key == "thai_sentence_breaking_strategy") continue;
    if (key == "upp_todo") {
      for (absl::string_view name : absl::StrSplit(value, ':', absl::SkipEmpty())) {
        if (!IsKnownUppComponent(name)) {
          *error = absl::StrCat("Unknown universal preprocessor component \"", name, "\"");
          return false;
        }
      }
    } else if (key == "use_offline_settings" || key == "skip_pre_normalization" ||
               key == "skip_post_normalization") {
      if (!absl::SimpleAtob(value, &flag)) {
        *error = absl::StrCat("Could not parse bool '", value, "' of option ", key);
        return false;
      }
    } else {
      *error = absl::StrCat("Unknown option \"", key, "\"");
      return false;
    }
  }
  return true;
}

// Decodes UTF-8 with U8_NEXT and copies each valid character's bytes unchanged. An invalid
// sequence advances by only one byte and emits a fixed three-byte sequence, so each bad byte
// produces one replacement.
std::string PreprocUniversalPreprocessing::RemoveIgnoredCharacters(absl::string_view text) const {
  std::string out;
  out.reserve(text.size());
  int32_t i = 0;
  const int32_t length = static_cast<int32_t>(text.size());
  while (i < length) {
    const int32_t start = i;
    UChar32 cp;
    U8_NEXT(text.data(), i, length, cp);
    if (cp < 0) {
      i = start + 1;
      out.append("\xEF\xBF\xBD");
      continue;
    }
    if (ignored_characters_.count(cp) != 0) continue;
    // Drops control code points 0x00–0x08, 0x0B–0x1F and 0x7F, so tab (0x09) and newline (0x0A),
    // which are word separators, survive.
    if ((cp <= 0x08) || (cp >= 0x0B && cp <= 0x1F) || cp == 0x7F) continue;
    out.append(text.data() + start, i - start);
  }
  return out;
}

std::string PreprocUniversalPreprocessing::NormalizeForLanguage(int32_t language,
                                                                absl::string_view text) const {
  std::string normalized(text);
  UniversalPreprocessor2::GetSingleton()->Normalize(language, &normalized, nullptr, false);
  return RemoveIgnoredCharacters(normalized);
}

void PreprocUniversalPreprocessing::PreNormalize(int32_t language, bool bookkeeping,
                                                 std::string* text,
                                                 std::vector<int32_t>* rift_groups) const {
  // A copy is needed because *text is overwritten before the words of the original are read.
  const std::string original = *text;
  *text = NormalizeForLanguage(language, original);
  if (!bookkeeping) return;
  // With bookkeeping, each original word is normalized alone to rebuild its groups. A word that
  // becomes blank drops its group, and a word that becomes n words repeats its group n times. For
  // example, a word normalized to "a b" with group 3 gives [3, 3].
  const std::vector<absl::string_view> v = Words(original);
  // Groups beyond the word count are ignored and dropped from the result.
  CHECK_WITH_TEXT(rift_groups->size() >= v.size(), "rift_groups->size() >= v.size()")
      << "text: [ " << original.size() << " bytes]\nrift_groups: [ " << rift_groups->size()
      << " ]\nwords: [ " << v.size() << "]";
  std::vector<int32_t> adjusted_rift_groups;
  for (size_t i = 0; i < v.size(); ++i) {
    const std::string word = NormalizeForLanguage(language, v[i]);
    const size_t n = CountWords(word);
    if (word.find_first_not_of(" \t\n\v\f\r") == std::string::npos) continue;
    adjusted_rift_groups.insert(adjusted_rift_groups.end(), n, (*rift_groups)[i]);
  }
  const size_t num_tokens = CountWords(*text);
  // The per-word result must agree with the word count of the whole normalized text, otherwise the
  // process ends.
  CHECK_WITH_TEXT(num_tokens == adjusted_rift_groups.size(),
                  "num_tokens == adjusted_rift_groups.size()")
      << morva_nlp::Languages::LanguageName(static_cast<morva_nlp::Language>(language))
      << "\nText: '" << original.size() << " bytes'";
  rift_groups->swap(adjusted_rift_groups);
}

// Replaces each translation markup by its content and records a tag holding the content, the
// translation and the content's byte offset in the new text. It returns false on any misalignment,
// and it writes text, tags and rift_groups only when it succeeds.
bool PreprocUniversalPreprocessing::ExtractTranslationTags(std::string* text,
                                                           std::vector<TranslationTag>* tags,
                                                           std::vector<int32_t>* rift_groups) {
  const RE2& re = TranslationTagPattern();
  const absl::string_view old_text(*text);
  const std::vector<int32_t>& old = *rift_groups;
  size_t pos = 0;
  size_t rift_pos = 0;
  std::string out;
  std::vector<int32_t> adjusted;
  std::vector<TranslationTag> found;
  const re2::StringPiece subject(old_text.data(), old_text.size());
  re2::StringPiece groups[5];
  // Words before a markup keep their groups, every content word takes the group of the markup's
  // first word, and the markup's own words are skipped.
  while (pos <= old_text.size() &&
         re.Match(subject, pos, old_text.size(), RE2::UNANCHORED, groups, 5)) {
    const absl::string_view whole(groups[1].data(), groups[1].size());
    const size_t m = static_cast<size_t>(whole.data() - old_text.data());
    const absl::string_view content(groups[4].data(), groups[4].size());
    const re2::StringPiece chosen = groups[2].empty() ? groups[3] : groups[2];
    const std::string translation(chosen.data(), chosen.size());
    if (m > pos) {
      const absl::string_view prefix = old_text.substr(pos, m - pos);
      out.append(prefix.data(), prefix.size());
      const size_t num_tokens = CountWords(prefix);
      if (!(rift_pos + num_tokens < old.size())) return false;
      adjusted.insert(adjusted.end(), old.begin() + rift_pos, old.begin() + rift_pos + num_tokens);
      rift_pos += num_tokens;
      // A markup glued to the preceding word shares that word with the prefix, which would count
      // it twice, so one group is taken back.
      if (!IsWordSeparator(old_text[m - 1])) {
        if (rift_pos == 0 || adjusted.empty()) return false;
        --rift_pos;
        adjusted.pop_back();
      }
    }
    // `begin` is the content's byte offset in `out`, taken before the content is appended.
    found.push_back({std::string(content), translation, static_cast<int32_t>(out.size())});
    out.append(content.data(), content.size());
    pos = m + whole.size();
    if (!(rift_pos < old.size())) return false;
    // For example, "x <translation text='y'>a b</translation> z" has 5 words, with groups
    // [1,2,3,4,5]. The prefix gives [1], the content's two words take old[1] and give [1,2,2], and
    // the markup's 3 words move rift_pos to 4. The rest gives [1,2,2,5], which matches the 4 words
    // of "x a b z".
    adjusted.insert(adjusted.end(), CountWords(content), old[rift_pos]);
    rift_pos += CountWords(whole);
    if (pos < old_text.size() && !IsWordSeparator(old_text[pos])) {
      if (rift_pos == 0 || adjusted.empty()) return false;
      --rift_pos;
      adjusted.pop_back();
    }
    if (whole.empty()) ++pos;  // cannot happen: the markup is never empty
  }
  // Without any markup the inputs stay untouched.
  if (found.empty()) return true;
  if (pos < old_text.size()) {
    const absl::string_view rest = old_text.substr(pos);
    out.append(rest.data(), rest.size());
    const size_t num_tokens = CountWords(rest);
    // The trailing text must use up exactly the remaining groups.
    if (!(rift_pos + num_tokens == old.size())) return false;
    adjusted.insert(adjusted.end(), old.begin() + rift_pos, old.end());
    rift_pos += num_tokens;
  }
  if (!out.empty() && rift_pos != old.size()) return false;
  // Content that vanishes next to a word leaves the groups one short.
  if (adjusted.size() != CountWords(out)) return false;
  // Results are committed only here, after every check has passed.
  text->swap(out);
  rift_groups->swap(adjusted);
  tags->insert(tags->end(), found.begin(), found.end());
  return true;
}

// Maps each word's byte offset to its group, and gives each token the group of the last word that
// starts at or before the token's begin. With words at 0 and 4 holding groups 7 and 8, a token at
// 5 gets 8 and a token at 0 gets 7. The result holds one group per token instead of one per word.
bool PreprocUniversalPreprocessing::AlignRiftGroups(absl::string_view text, const UppTokens& tokens,
                                                    std::vector<int32_t>* rift_groups) {
  const std::vector<absl::string_view> v = Words(text);
  CHECK_WITH_TEXT(rift_groups->size() == v.size(), "rift_groups->size() == v.size()")
      << rift_groups->size() << " vs. " << v.size();
  std::map<int32_t, int32_t> boundaries;
  for (size_t i = 0; i < v.size(); ++i) {
    boundaries.emplace(static_cast<int32_t>(v[i].data() - text.data()), (*rift_groups)[i]);
  }
  // Words do not overlap, so their offsets are distinct and each word gets its own map entry.
  CHECK_WITH_TEXT(boundaries.size() == v.size(), "boundaries.size() == v.size()");
  bool sound = true;
  std::vector<int32_t> per_token;
  per_token.reserve(tokens.size());
  for (const auto& token : tokens) {
    auto it = boundaries.upper_bound(token.begin);
    if (it == boundaries.begin()) {
      // No word starts at or before the token: take the first word's group.
      sound = false;
      // A text with no words gives -1, which Tokenize later skips.
      per_token.push_back(boundaries.empty() ? -1 : it->second);
      continue;
    }
    per_token.push_back(std::prev(it)->second);
  }
  rift_groups->swap(per_token);
  return sound;
}

// Normalization runs before tag extraction, so extraction sees the normalized markup. Up to the
// preprocessor call rift_groups has one entry per word, and afterwards one per token. Without
// bookkeeping the groups are not kept in step with the words. The function returns false only when
// tags were being extracted and extraction or alignment fails.
bool PreprocUniversalPreprocessing::TokenizeText(
    const ExtendedPreprocOptions& options, bool bookkeeping, bool extract_tags, std::string* text,
    std::vector<int32_t>* rift_groups, std::vector<TranslationTag>* tags, UppTokens* tokens) const {
  if (options.pre_normalize && !skip_pre_normalization_) {
    PreNormalize(options.language, bookkeeping, text, rift_groups);
  }
  if (bookkeeping) {
    // Empty text has no words, so the groups are cleared to match.
    if (text->empty()) rift_groups->clear();
    if (extract_tags && !ExtractTranslationTags(text, tags, rift_groups)) return false;
    // When tags were extracted, ExtractTranslationTags has already checked the count.
    if (tags->empty()) {
      const size_t num_tokens = CountWords(*text);
      CHECK_WITH_TEXT(num_tokens == rift_groups->size(),
                      "rift_pos + num_tokens == rift_groups->size()")
          << num_tokens << " vs. " << rift_groups->size();
    }
  }
  UniversalPreprocessor2::GetSingleton()->ProcessText(options.language, run_todo_, *text, tokens);
  if (bookkeeping) {
    if (!AlignRiftGroups(*text, *tokens, rift_groups)) {
      // Misalignment with tag extraction makes the caller retry without it; otherwise it only logs
      // a warning.
      if (extract_tags) return false;
      LOG(WARNING) << "A token starts before the first word of a text of " << text->size()
                   << " bytes; it takes the first word's rift group";
    }
    CHECK_WITH_TEXT(tokens->size() == rift_groups->size(), "tokens.size() == rift_groups.size()");
  }
  // With bookkeeping, the group count must still equal the token count after each splitting step.
  SplitHyphenatedTokens(tokens, rift_groups);
  if (bookkeeping) {
    CHECK_WITH_TEXT(tokens->size() == rift_groups->size(), "tokens.size() == rift_groups.size()");
  }
  SplitTokensAtBlanks(tokens, rift_groups);
  if (bookkeeping) {
    CHECK_WITH_TEXT(tokens->size() == rift_groups->size(), "tokens.size() == rift_groups.size()");
  }
  if (options.post_normalize && !skip_post_normalization_) {
    PostNormalize(options.language, tokens, rift_groups);
  }
  return true;
}

void PreprocUniversalPreprocessing::Tokenize(
    const ExtendedPreprocOptions& options, std::vector<std::unique_ptr<PreprocSegment>>* segments) {
  // Rift groups are carried along only when both the user input and the rift groups are used.
  const bool bookkeeping = !options.ignore_user_input && !options.ignore_rift_groups;
  for (std::unique_ptr<PreprocSegment>& segment : *segments) {
    CHECK(segment != nullptr);
    const std::string input = options.ignore_user_input
                                  ? PreprocUtilities::JoinPreprocSegmentTokens(*segment)
                                  : PreprocUtilities::GetUserInput(*segment);
    const std::vector<int32_t> input_groups =
        bookkeeping ? PreprocUtilities::GetRiftGroups(*segment) : std::vector<int32_t>();
    // Working copies are needed because TokenizeText edits in place, and the retry must start
    // again from the originals.
    std::string text = input;
    std::vector<int32_t> rift_groups = input_groups;
    std::vector<TranslationTag> tags;
    UppTokens tokens;
    // On failure the segment is tokenized again with tag extraction off, keeping the markup as
    // ordinary text. The retry must succeed, otherwise the process ends.
    if (!TokenizeText(options, bookkeeping, bookkeeping, &text, &rift_groups, &tags, &tokens)) {
      LOG(WARNING) << "Translation markup does not line up with the words of a segment of "
                   << input.size() << " bytes; the markup is kept as text";
      text = input;
      rift_groups = input_groups;
      tags.clear();
      tokens.clear();
      CHECK(TokenizeText(options, bookkeeping, false, &text, &rift_groups, &tags, &tokens));
    }

    auto fresh = PreprocSegment::New();
    std::vector<::UniversalPreprocToken> records;
    records.reserve(tokens.size());
    for (auto& token : tokens) {
      ::UniversalPreprocToken record;
      // Moving is allowed because `tokens` is not read after this loop.
      record.text = std::move(token.text);
      record.is_fixed = token.is_fixed;
      record.begin = token.begin;
      record.end = token.end;
      records.push_back(std::move(record));
    }
    // Must come before the USER_INPUT annotation is added, because AppendTokens is refused once
    // the segment has a user input.
    fresh->AppendTokens(records);
    if (!options.ignore_user_input) {
      if (!options.ignore_rift_groups) {
        for (size_t i = 0; i < rift_groups.size(); ++i) {
          // Tokens without a group (-1) get no RIFT_GROUP annotation.
          if (rift_groups[i] == -1) continue;
          nlp::TokenAnnotation* annotation =
              fresh->GetOrAddTokenAnnotation(static_cast<int32_t>(i), nlp::RIFT_GROUP);
          // The labels are cleared so each token carries exactly one group value.
          annotation->clear_labels();
          annotation->add_labels()->set_value(rift_groups[i]);
        }
      }
      nlp::SegmentAnnotation* user_input = fresh->GetOrAddSegmentAnnotation(nlp::USER_INPUT);
      user_input->clear_labels();
      auto* span = user_input->add_labels()->add_spans();
      // The stored user input is the text after normalization and tag removal, the text the
      // tokens' byte spans refer to. The span's end is the token count.
      span->set_data(text);
      span->set_begin(0);
      span->set_end(static_cast<int32_t>(records.size()));
      if (!tags.empty()) {
        // A single label holds one span per tag: byte offsets of the content in the stored text,
        // with the translation as its data.
        nlp::SegmentAnnotation* forced = fresh->GetOrAddSegmentAnnotation(nlp::FORCED_TRANSLATIONS);
        forced->clear_labels();
        auto* label = forced->add_labels();
        for (const TranslationTag& tag : tags) {
          auto* tag_span = label->add_spans();
          tag_span->set_begin(tag.begin);
          tag_span->set_end(tag.begin + static_cast<int32_t>(tag.content.size()));
          tag_span->set_data(tag.translation);
        }
      }
    }
    // Swap exchanges the segments together with their ownership. The caller's wrapper now holds
    // the new segment, and the old one leaves with `fresh`, which deletes it at the end of the
    // iteration only if it was owned. Swap requires `fresh` to have a user input whenever the old
    // segment has one.
    segment->Swap(fresh.get());
  }
  if (!options.ignore_user_input) {
    // Checked once, across all segments, after every segment has been rebuilt.
    CHECK_WITH_TEXT(PreprocUtilities::IsUserInputConsistent(*segments),
                    "PreprocUtilities::IsUserInputConsistent(segments)");
  }
}

namespace {
// Registers the factory while this file's statics are initialized. kRegistered exists only so that
// the lambda runs at that point.
const bool kRegistered = [] {
  RegisterNLPComponent(
      "nlp::PreprocComponent", "PreprocUniversalPreprocessing",
      []() -> RegistrableNLPComponent* { return new PreprocUniversalPreprocessing; });
  return true;
}();
}  // namespace

}  // namespace nlp
