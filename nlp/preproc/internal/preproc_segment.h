// PreprocSegment: a thin wrapper of one nlp::Segment that enforces the
// user-input rule. Once a segment carries its user input as a USER_INPUT
// annotation, its tokens hold byte spans into that input, so SetText and
// AppendTokens are no longer allowed and Swap only accepts a segment that
// has a user input as well.
//
// An owning wrapper deletes the held segment when destroyed (Release gives
// it up); a view (made with kView) never deletes it, also when an exception
// unwinds past it. Swap exchanges the segments together with their
// ownership.
//
// Token indexes are checked: an index outside the token list ends the
// process, as does a broken rule above.
#ifndef NLP_PREPROC_INTERNAL_PREPROC_SEGMENT_H_
#define NLP_PREPROC_INTERNAL_PREPROC_SEGMENT_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "nlp/common/segment.pb.h"
#include "nlp/preproc/internal/universal_preproc_token.h"

class PreprocSegment {
 public:
  enum Ownership { kOwned, kView };

  // Wraps `segment` (may be null); kOwned takes it over.
  explicit PreprocSegment(nlp::Segment* segment, Ownership ownership = kOwned)
      : segment_(segment), owned_(ownership == kOwned) {}
  // An owning wrapper of `segment`, or of a new empty segment; nothing is
  // lost when an allocation fails.
  static std::unique_ptr<PreprocSegment> Adopt(std::unique_ptr<nlp::Segment> segment);
  static std::unique_ptr<PreprocSegment> New();
  PreprocSegment(const PreprocSegment&) = delete;
  PreprocSegment& operator=(const PreprocSegment&) = delete;
  ~PreprocSegment();

  nlp::Segment* segment() const { return segment_; }
  // Gives up the segment without deleting it.
  void Release();

  bool HasUserInputAnnotation() const;

  // Replaces the tokens by the pieces. With a non-empty user input (of
  // which every piece must be a view) each token gets its INPUT_BYTE_SPAN
  // and the segment its USER_INPUT annotation.
  void SetText(const std::vector<absl::string_view>& pieces, absl::string_view user_input);
  // Appends one token per record with its byte span; returns the old count.
  int32_t AppendTokens(const std::vector<UniversalPreprocToken>& tokens);

  void ClearTokens();
  void AddToken(absl::string_view text);
  // Token count, 0 without a segment.
  int32_t NumTokens() const;
  // Token count; a segment must be held.
  int32_t TokensSize() const;
  nlp::Token* GetToken(int32_t i);
  google::protobuf::RepeatedPtrField<nlp::Token>* mutable_tokens();
  void SetTokenText(int32_t i, absl::string_view text);
  std::string GetOutputText(int32_t i) const;

  // Replaces token i by the texts; tokens after the first inherit copies
  // of token i's annotations. Returns i + number of texts.
  int32_t InsertTokens(int32_t i, const std::vector<std::string>& text);
  // Replaces every token by its list of sub-tokens, each inheriting the
  // token's annotations.
  void SplitTokens(const std::vector<std::vector<std::string>>& tokens);

  // The first annotation of `type` on token i, appended when absent.
  nlp::TokenAnnotation* GetOrAddTokenAnnotation(int32_t i, nlp::TokenAnnotationType type);
  // Appends a label with `text` to token i's REPLACEMENT_TEXT annotation.
  void AddTokenLabel(int32_t i, absl::string_view text);
  // Appends a label with `text` to token i's APPENDED_TEXT annotation.
  void AddAppendedTextLabel(int32_t i, absl::string_view text);
  // The first segment annotation of `type`, appended when absent; null
  // without a segment.
  nlp::SegmentAnnotation* GetOrAddSegmentAnnotation(nlp::SegmentAnnotationType type);

  // Exchanges the held segments (nothing without a segment here).
  void Swap(PreprocSegment* tokenizable_segment);

  // Index of the first annotation of `type`, or -1.
  static int FindTokenAnnotation(const nlp::Token& token, nlp::TokenAnnotationType type);
  static int FindSegmentAnnotation(const nlp::Segment& segment, nlp::SegmentAnnotationType type);

 private:
  int32_t tokens_size() const { return NumTokens(); }
  void CheckIndex(int32_t i) const;

  nlp::Segment* segment_;
  bool owned_;
};

#endif  // NLP_PREPROC_INTERNAL_PREPROC_SEGMENT_H_
