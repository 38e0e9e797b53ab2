/*
 * Helpers shared by the preprocessing components for moving between plain text and nlp::Segment
 * protos. Text enters through TextToSegments (TABs separate segments, blanks separate tokens, the
 * whole piece becomes the user input) and leaves through the join and SegmentToText functions,
 * which pass their output through TidySpaces. Readers pull user input, byte spans and rift groups
 * out of token and segment annotations, returning empty values or -1 when an annotation is absent
 * but ending the process when one is malformed. Every PreprocSegment overload goes through
 * SegmentOf, so a wrapper with no segment behaves like an empty segment.
 */
#include "nlp/preproc/internal/preproc_utilities.h"

#include <cstring>

#include "absl/strings/ascii.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_replace.h"
#include "absl/strings/str_split.h"
#include "base/log_escape.h"
#include "base/logging.h"
#include "nlp/morva/nlp/languages.h"

namespace {

// The wrapped segment, or an empty one.
const nlp::Segment& SegmentOf(const PreprocSegment& segment) {
  // Lets every overload answer for a null wrapped segment with empty results instead of
  // dereferencing null.
  return segment.segment() != nullptr ? *segment.segment() : nlp::Segment::default_instance();
}

// Resolves the entries of a language list; a null `error` makes an
// unknown entry fatal.
bool ParseLanguageListImpl(const std::string& list, std::set<int32_t>* languages,
                           std::string* error) {
  CHECK(languages != nullptr);
  // Entries are split on ',' and trimmed, so " en, ,fr" yields en and fr; the blank-only middle
  // entry is skipped at the next check.
  for (absl::string_view entry : absl::StrSplit(list, ',', absl::SkipEmpty())) {
    const absl::string_view name = absl::StripAsciiWhitespace(entry);
    if (name.empty()) continue;
    morva_nlp::Language language;
    if (error == nullptr) {
      CHECK(morva_nlp::Languages::LanguageFromCodeOrName(name, &language))
          << "Unknown language '" << base::EscapeForLog(name) << "'";
    } else if (!morva_nlp::Languages::LanguageFromCodeOrName(name, &language)) {
      *error = absl::StrCat("Unknown language '", base::EscapeForLog(name), "'");
      return false;
    }
    languages->insert(language);
  }
  return true;
}

// Removes blanks around TABs and collapses blanks.
void TidySpaces(std::string* text) {
  // "a \t b" becomes "a\tb"; a run of blanks elsewhere becomes one, and leading and trailing
  // blanks go.
  PreprocUtilities::RemoveSpacesAroundTabs(text);
  PreprocUtilities::CollapseSpaces(text);
}

}  // namespace

void PreprocUtilities::FillSegmentFromText(absl::string_view text, nlp::Segment* segment,
                                           bool ignore_user_input) {
  CHECK(segment != nullptr);
  // Cleared first so that empty text leaves an empty segment with no tokens and no user input.
  segment->Clear();
  if (text.empty()) return;
  // Any run of blanks, TABs or LFs separates tokens; SkipEmpty keeps doubled separators from
  // making empty tokens.
  const std::vector<absl::string_view> pieces =
      absl::StrSplit(text, absl::ByAnyChar(" \t\n"), absl::SkipEmpty());
  PreprocSegment view(segment, PreprocSegment::kView);
  // The user input is the whole unsplit text, blanks included; with ignore_user_input an empty
  // view is passed in its place.
  view.SetText(pieces, ignore_user_input ? absl::string_view() : text);
}

void PreprocUtilities::TextToSegments(absl::string_view text, std::vector<nlp::Segment>* segments,
                                      bool ignore_user_input) {
  CHECK(segments != nullptr);
  // No SkipEmpty: "a\t\tb" gives three segments, the middle one empty, and "" gives one empty
  // segment; new segments are appended to any already present.
  const std::vector<absl::string_view> pieces = absl::StrSplit(text, '\t');
  segments->reserve(segments->size() + pieces.size());
  for (absl::string_view piece : pieces) {
    segments->emplace_back();
    FillSegmentFromText(piece, &segments->back(), ignore_user_input);
  }
}

std::string PreprocUtilities::JoinPreprocSegmentTokens(const nlp::Segment& segment) {
  std::string joined;
  for (const nlp::Token& token : segment.tokens()) {
    // Empty tokens or tokens holding blanks can leave doubled separators, which TidySpaces then
    // removes.
    if (!joined.empty()) joined.append(kTokenSeparator);
    joined.append(token.text());
  }
  TidySpaces(&joined);
  return joined;
}

std::string PreprocUtilities::JoinPreprocSegmentTokens(const PreprocSegment& segment) {
  return JoinPreprocSegmentTokens(SegmentOf(segment));
}

std::vector<absl::string_view> PreprocUtilities::PreprocSegmentTokenViews(
    const nlp::Segment& segment) {
  std::vector<absl::string_view> views;
  views.reserve(segment.tokens_size());
  for (const nlp::Token& token : segment.tokens()) views.push_back(token.text());
  return views;
}

std::vector<absl::string_view> PreprocUtilities::PreprocSegmentTokenViews(
    const PreprocSegment& segment) {
  return PreprocSegmentTokenViews(SegmentOf(segment));
}

std::vector<absl::string_view> PreprocUtilities::GetOutputWords(const nlp::Segment& segment,
                                                                bool use_positions) {
  // One slot per token, indexed by REORDERED_POSITION when asked and present, otherwise by token
  // index; a later token at the same position overwrites the slot, and untouched slots stay empty
  // and yield no words.
  std::vector<absl::string_view> multi_tokens(segment.tokens_size());
  for (int b = 0; b < segment.tokens_size(); ++b) {
    const nlp::Token& token = segment.tokens(b);
    uint32_t pos = static_cast<uint32_t>(b);
    if (use_positions) {
      const int idx = PreprocSegment::FindTokenAnnotation(token, nlp::REORDERED_POSITION);
      if (idx >= 0 && token.annotations(idx).labels_size() > 0 &&
          token.annotations(idx).labels(0).has_value()) {
        pos = static_cast<uint32_t>(token.annotations(idx).labels(0).value());
      }
    }
    // A position outside the token count ends the process.
    CHECK_LT(pos, multi_tokens.size());
    multi_tokens[pos] = token.output_text();
  }
  std::vector<absl::string_view> words;
  for (absl::string_view slot : multi_tokens) {
    // An output text holding blanks gives several words.
    for (absl::string_view word : absl::StrSplit(slot, ' ', absl::SkipEmpty())) {
      words.push_back(word);
    }
  }
  return words;
}

std::vector<absl::string_view> PreprocUtilities::GetOutputWords(const PreprocSegment& segment,
                                                                bool use_positions) {
  return GetOutputWords(SegmentOf(segment), use_positions);
}

std::string PreprocUtilities::SegmentToText(const nlp::Segment& segment) {
  std::string text = absl::StrJoin(GetOutputWords(segment, true), kTokenSeparator);
  TidySpaces(&text);
  return text;
}

std::string PreprocUtilities::SegmentToText(const PreprocSegment& segment) {
  return SegmentToText(SegmentOf(segment));
}

std::string PreprocUtilities::SegmentsToText(const std::vector<nlp::Segment>& segments) {
  std::string text;
  for (size_t i = 0; i < segments.size(); ++i) {
    // The TAB marks the segment boundary; TidySpaces then drops blanks that touch it.
    if (i > 0) text.push_back('\t');
    text.append(SegmentToText(segments[i]));
  }
  TidySpaces(&text);
  return text;
}

void PreprocUtilities::RemoveSpacesAroundTabs(std::string* text) {
  CHECK(text);
  *text = absl::StrReplaceAll(*text, {{" \t", "\t"}});
  *text = absl::StrReplaceAll(*text, {{"\t ", "\t"}});
}

void PreprocUtilities::CollapseSpaces(std::string* text) {
  using std::string;  // keeps the check's condition text short
  // The loop below writes ' ', so it only matches the token separator while that is a single
  // blank.
  CHECK(string(kTokenSeparator) == " ");
  CHECK(text);
  // A one-character text, even " ", is returned untouched.
  if (text->size() < 2) return;
  std::string collapsed;
  collapsed.reserve(text->size());
  bool pending_blank = false;
  for (char c : *text) {
    if (c == ' ') {
      // A blank is only remembered after some output and is only written before a later character,
      // so "  a  b " becomes "a b".
      pending_blank = !collapsed.empty();
      continue;
    }
    if (pending_blank) collapsed.push_back(' ');
    pending_blank = false;
    collapsed.push_back(c);
  }
  text->swap(collapsed);
}

std::string PreprocUtilities::GetTokenOutputText(const nlp::Token& token) {
  // Later steps override earlier ones: output text under USE_OUTPUT_TEXT, then the last
  // REPLACEMENT_TEXT label.
  std::string result = token.text();
  if (PreprocSegment::FindTokenAnnotation(token, nlp::USE_OUTPUT_TEXT) >= 0) {
    result = token.output_text();
  }
  int idx = PreprocSegment::FindTokenAnnotation(token, nlp::REPLACEMENT_TEXT);
  if (idx >= 0 && token.annotations(idx).labels_size() > 0) {
    const auto& labels = token.annotations(idx).labels();
    result = labels[labels.size() - 1].text();
  }
  idx = PreprocSegment::FindTokenAnnotation(token, nlp::SUFFIX_TAG);
  // Suffixes are joined with "~~" and only to a non-empty result: "w" with tags s1, s2 gives
  // "w~~s1~~s2".
  if (!result.empty() && idx >= 0) {
    for (const auto& label : token.annotations(idx).labels()) {
      absl::StrAppend(&result, "~~", label.text());
    }
  }
  idx = PreprocSegment::FindTokenAnnotation(token, nlp::PREPENDED_TEXT);
  if (idx >= 0) {
    // Each label is inserted at the front, so labels P1, P2 on "w" give "P2 P1 w"; APPENDED_TEXT
    // below keeps label order, "w A1 A2".
    for (const auto& label : token.annotations(idx).labels()) {
      if (!result.empty()) result.insert(0, kTokenSeparator);
      result.insert(0, label.text());
    }
  }
  idx = PreprocSegment::FindTokenAnnotation(token, nlp::APPENDED_TEXT);
  if (idx >= 0) {
    for (const auto& label : token.annotations(idx).labels()) {
      if (!result.empty()) result.append(kTokenSeparator);
      result.append(label.text());
    }
  }
  return result;
}

std::string PreprocUtilities::GetUserInput(const nlp::Segment& segment) {
  const int idx = PreprocSegment::FindSegmentAnnotation(segment, nlp::USER_INPUT);
  // A missing annotation reads as empty input; one present with other than one label, one span and
  // data ends the process.
  if (idx < 0) return "";
  const nlp::SegmentAnnotation* annotation = &segment.annotations(idx);
  CHECK(1 == annotation->labels_size());
  CHECK(1 == annotation->labels(0).spans_size());
  CHECK(annotation->labels(0).spans(0).has_data());
  return annotation->labels(0).spans(0).data();
}

std::string PreprocUtilities::GetUserInput(const PreprocSegment& segment) {
  return GetUserInput(SegmentOf(segment));
}

std::pair<int32_t, int32_t> PreprocUtilities::GetTokenOffsets(const nlp::Token& token) {
  const int idx = PreprocSegment::FindTokenAnnotation(token, nlp::INPUT_BYTE_SPAN);
  // A token without a span reads as 0-0; a span annotation must hold exactly two labels, begin
  // then end.
  if (idx < 0) return {0, 0};
  CHECK(2 == token.annotations(idx).labels_size());
  return {token.annotations(idx).labels(0).value(), token.annotations(idx).labels(1).value()};
}

bool PreprocUtilities::IsUserInputConsistent(const nlp::Segment& segment) {
  // A segment with no tokens counts as consistent even without a USER_INPUT annotation.
  if (segment.tokens_size() == 0) return true;
  const std::string input = GetUserInput(segment);
  const auto input_length = static_cast<int64_t>(input.size());
  // A missing USER_INPUT or a failing token makes the result false, but the loop still runs over
  // every token.
  bool consistent = PreprocSegment::FindSegmentAnnotation(segment, nlp::USER_INPUT) >= 0;
  int64_t prev_end = 0;
  for (const nlp::Token& token : segment.tokens()) {
    if (token.text().empty()) {
      consistent = false;
      continue;
    }
    const auto [begin, end] = GetTokenOffsets(token);
    // With input "ab", spans 0-1 then 1-2 pass; 0-1 then 0-2 fail because 0 is before the previous
    // end 1; an empty span such as 1-1 also fails.
    if (!(begin < end && begin >= 0 && begin < input_length && end >= 0 && end <= input_length &&
          begin >= prev_end)) {
      consistent = false;
    }
    prev_end = end;
  }
  return consistent;
}

bool PreprocUtilities::IsUserInputConsistent(const PreprocSegment& segment) {
  return IsUserInputConsistent(SegmentOf(segment));
}

bool PreprocUtilities::IsUserInputConsistent(
    const std::vector<std::unique_ptr<PreprocSegment>>& segments) {
  bool consistent = true;
  for (const auto& segment : segments) {
    CHECK(segment != nullptr);
    // The call comes first so every segment is checked, and null-checked, even after one has
    // failed.
    consistent = IsUserInputConsistent(*segment) && consistent;
  }
  return consistent;
}

int32_t PreprocUtilities::GetTokenRiftGroup(const nlp::Token& token) {
  const int idx = PreprocSegment::FindTokenAnnotation(token, nlp::RIFT_GROUP);
  // An annotation without a label carries no group.
  if (idx < 0 || token.annotations(idx).labels_size() == 0) return -1;
  return token.annotations(idx).labels(0).value();
}

std::vector<int32_t> PreprocUtilities::GetRiftGroups(const nlp::Segment& segment) {
  std::vector<int32_t> groups;
  groups.reserve(segment.tokens_size());
  for (const nlp::Token& token : segment.tokens()) groups.push_back(GetTokenRiftGroup(token));
  return groups;
}

std::vector<int32_t> PreprocUtilities::GetRiftGroups(const PreprocSegment& segment) {
  return GetRiftGroups(SegmentOf(segment));
}

void PreprocUtilities::ParseLanguageList(const std::string& list, std::set<int32_t>* languages) {
  // Passing a null error makes any unknown language fatal.
  ParseLanguageListImpl(list, languages, nullptr);
}

bool PreprocUtilities::ParseLanguageList(const std::string& list, std::set<int32_t>* languages,
                                         std::string* error) {
  // This overload requires an error string so that an unknown language is reported instead of
  // fatal.
  CHECK(error != nullptr);
  return ParseLanguageListImpl(list, languages, error);
}
