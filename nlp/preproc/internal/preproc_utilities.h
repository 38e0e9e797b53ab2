// PreprocUtilities: stateless conversions between plain text and
// nlp::Segment messages around the preprocessing pipeline.
//
// Text enters as one segment per TAB-separated piece, tokens cut at blanks,
// TABs and newlines, with the piece recorded as the user input (token byte
// spans and a USER_INPUT annotation) unless ignore_user_input is set. Text
// leaves as one line: each segment's output words (token output texts,
// placed by their REORDERED_POSITION when present, cut at blanks) joined by
// blanks, segments joined by TABs, blanks around TABs removed and runs of
// blanks collapsed. A token's final form applies, in this order,
// USE_OUTPUT_TEXT, REPLACEMENT_TEXT (last label), SUFFIX_TAG ("~~" +
// label), PREPENDED_TEXT and APPENDED_TEXT labels.
//
// Segment lists are the caller's; operations append and never clear.
// Broken annotations written by components (a user input that is not one
// label with one span with data, a byte span without two labels, a
// reordered position outside the token list) end the process. A language
// list from a file is checked with the error form of ParseLanguageList.
#ifndef NLP_PREPROC_INTERNAL_PREPROC_UTILITIES_H_
#define NLP_PREPROC_INTERNAL_PREPROC_UTILITIES_H_

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/string_view.h"
#include "nlp/common/segment.pb.h"
#include "nlp/preproc/internal/preproc_segment.h"

class PreprocUtilities {
 public:
  static constexpr const char kTokenSeparator[] = " ";

  static void FillSegmentFromText(absl::string_view text, nlp::Segment* segment,
                                  bool ignore_user_input);
  static void TextToSegments(absl::string_view text, std::vector<nlp::Segment>* segments,
                             bool ignore_user_input);

  // Token texts joined by blanks (then tidied like SegmentsToText).
  static std::string JoinPreprocSegmentTokens(const nlp::Segment& segment);
  static std::string JoinPreprocSegmentTokens(const PreprocSegment& segment);
  // Views of the token texts, valid while the segment is unchanged.
  static std::vector<absl::string_view> PreprocSegmentTokenViews(const nlp::Segment& segment);
  static std::vector<absl::string_view> PreprocSegmentTokenViews(const PreprocSegment& segment);

  static std::vector<absl::string_view> GetOutputWords(const nlp::Segment& segment,
                                                       bool use_positions);
  static std::vector<absl::string_view> GetOutputWords(const PreprocSegment& segment,
                                                       bool use_positions);
  static std::string SegmentToText(const nlp::Segment& segment);
  static std::string SegmentToText(const PreprocSegment& segment);
  static std::string SegmentsToText(const std::vector<nlp::Segment>& segments);

  // " \t" -> "\t", then "\t " -> "\t", one pass each.
  static void RemoveSpacesAroundTabs(std::string* text);
  // Drops leading and trailing blanks and collapses runs of blanks (0x20
  // only); strings shorter than two bytes stay.
  static void CollapseSpaces(std::string* text);

  static std::string GetTokenOutputText(const nlp::Token& token);
  // The recorded user input, or "".
  static std::string GetUserInput(const nlp::Segment& segment);
  static std::string GetUserInput(const PreprocSegment& segment);
  // (begin, end) byte span of the token in the user input; (0, 0) without.
  static std::pair<int32_t, int32_t> GetTokenOffsets(const nlp::Token& token);
  // Every token has a non-empty text and a span inside the user input that
  // starts at or after the previous token's end.
  static bool IsUserInputConsistent(const nlp::Segment& segment);
  static bool IsUserInputConsistent(const PreprocSegment& segment);
  static bool IsUserInputConsistent(const std::vector<std::unique_ptr<PreprocSegment>>& segments);
  // The token's rift group, -1 without one.
  static int32_t GetTokenRiftGroup(const nlp::Token& token);
  static std::vector<int32_t> GetRiftGroups(const nlp::Segment& segment);
  static std::vector<int32_t> GetRiftGroups(const PreprocSegment& segment);

  // Inserts the languages of a ','-separated list of language codes or
  // names (blanks around entries and empty entries ignored) into
  // *languages. An entry that names no language ends the process; the
  // form with `error` reports it instead (the set may then hold the
  // entries before it).
  static void ParseLanguageList(const std::string& list, std::set<int32_t>* languages);
  static bool ParseLanguageList(const std::string& list, std::set<int32_t>* languages,
                                std::string* error);
};

// The same operations under their own names.
inline void FillSegmentFromText(absl::string_view text, nlp::Segment* segment,
                                bool ignore_user_input) {
  PreprocUtilities::FillSegmentFromText(text, segment, ignore_user_input);
}
inline std::string JoinPreprocSegmentTokens(const nlp::Segment& segment) {
  return PreprocUtilities::JoinPreprocSegmentTokens(segment);
}
inline std::string JoinPreprocSegmentTokens(const PreprocSegment& segment) {
  return PreprocUtilities::JoinPreprocSegmentTokens(segment);
}
inline std::vector<absl::string_view> PreprocSegmentTokenViews(const nlp::Segment& segment) {
  return PreprocUtilities::PreprocSegmentTokenViews(segment);
}
inline std::vector<absl::string_view> PreprocSegmentTokenViews(const PreprocSegment& segment) {
  return PreprocUtilities::PreprocSegmentTokenViews(segment);
}

#endif  // NLP_PREPROC_INTERNAL_PREPROC_UTILITIES_H_
