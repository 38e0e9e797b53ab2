/*
 * Wraps a pointer to an nlp::Segment proto with an owned_ flag and gives preprocessing components
 * token-level access to it. Tokens are built by SetText, AppendTokens, AddToken, InsertTokens or
 * SplitTokens, each writing the same string to text and output_text. Annotations are added through
 * the GetOrAdd helpers, which reuse the first annotation of a type. Once SetText has stored the
 * user input as a USER_INPUT annotation, SetText, AppendTokens, and Swap with a segment lacking it
 * all end the process. Index-based accessors end the process on a null segment or an out-of-range
 * index, while NumTokens, AddToken, ClearTokens and SetText do nothing on a null segment.
 */
#include "nlp/preproc/internal/preproc_segment.h"

#include <cstdint>
#include <memory>
#include <utility>

#include "base/logging.h"

// Deletes the proto only when owned_ is set; a borrowed segment is left to its owner.
PreprocSegment::~PreprocSegment() {
  if (owned_) delete segment_;
  segment_ = nullptr;
}

std::unique_ptr<PreprocSegment> PreprocSegment::Adopt(std::unique_ptr<nlp::Segment> segment) {
  auto wrapper = std::make_unique<PreprocSegment>(nullptr);
  wrapper->segment_ = segment.release();
  return wrapper;
}

std::unique_ptr<PreprocSegment> PreprocSegment::New() {
  return Adopt(std::make_unique<nlp::Segment>());
}

// Drops the pointer without deleting it, so later calls see a null segment.
void PreprocSegment::Release() {
  CHECK(segment_);
  segment_ = nullptr;
}

// Returns the index of the first annotation of `type`, or -1 when there is none. The segment
// variant below works the same way.
int PreprocSegment::FindTokenAnnotation(const nlp::Token& token, nlp::TokenAnnotationType type) {
  for (int k = 0; k < token.annotations_size(); ++k) {
    if (token.annotations(k).type() == type) return k;
  }
  return -1;
}

int PreprocSegment::FindSegmentAnnotation(const nlp::Segment& segment,
                                          nlp::SegmentAnnotationType type) {
  for (int k = 0; k < segment.annotations_size(); ++k) {
    if (segment.annotations(k).type() == type) return k;
  }
  return -1;
}

bool PreprocSegment::HasUserInputAnnotation() const {
  return segment_ != nullptr && FindSegmentAnnotation(*segment_, nlp::USER_INPUT) >= 0;
}

void PreprocSegment::SetText(const std::vector<absl::string_view>& pieces,
                             absl::string_view user_input) {
  if (segment_ == nullptr) return;
  CHECK(!HasUserInputAnnotation()) << "Calling SetText() is not allowed after the original-user "
                                      "input has been added as an annotation.";
  segment_->clear_tokens();
  // Offsets come from pointer arithmetic, so each piece must be a view into user_input's own
  // bytes, not a copy; the check below ends the process otherwise. Example: for user_input "ab cd"
  // and a piece viewing its "cd", the span is [3, 5).
  const auto input_begin = reinterpret_cast<uintptr_t>(user_input.data());
  for (absl::string_view piece : pieces) {
    nlp::Token* token = segment_->add_tokens();
    token->set_text(piece.data(), piece.size());
    token->set_output_text(piece.data(), piece.size());
    if (user_input.empty()) continue;
    // Offsets are taken from where the piece lies in the input.
    const auto piece_begin = reinterpret_cast<uintptr_t>(piece.data());
    CHECK(piece_begin >= input_begin && piece_begin - input_begin <= user_input.size() &&
          piece.size() <= user_input.size() - (piece_begin - input_begin))
        << "Text piece is not a part of the user input";
    const auto begin = static_cast<int32_t>(piece_begin - input_begin);
    nlp::TokenAnnotation* span = token->add_annotations();
    span->set_type(nlp::INPUT_BYTE_SPAN);
    span->add_labels()->set_value(begin);
    span->add_labels()->set_value(begin + static_cast<int32_t>(piece.size()));
  }
  // With an empty user_input, no spans and no USER_INPUT annotation are added, so SetText may be
  // called again.
  if (user_input.empty()) return;
  nlp::SegmentAnnotation* annotation = segment_->add_annotations();
  annotation->set_type(nlp::USER_INPUT);
  nlp::SegmentAnnotation::Label::Span* span = annotation->add_labels()->add_spans();
  span->set_data(user_input.data(), user_input.size());
  span->set_begin(0);
  // The USER_INPUT span covers every token: its end is the token count.
  span->set_end(segment_->tokens_size());
}

// Returns the index of the first appended token. Example: with 2 tokens and 3 records it returns
// 2. The new tokens sit at 2..4, each with its record's begin and end as INPUT_BYTE_SPAN labels.
int32_t PreprocSegment::AppendTokens(const std::vector<UniversalPreprocToken>& tokens) {
  CHECK(segment_);
  CHECK(!HasUserInputAnnotation()) << "Calling AppendTokens() is not allowed after the "
                                      "original-user input has been added as an annotation.";
  const int32_t count = segment_->tokens_size();
  for (const UniversalPreprocToken& record : tokens) {
    nlp::Token* token = segment_->add_tokens();
    token->set_text(record.text);
    token->set_output_text(record.text);
    nlp::TokenAnnotation* span = token->add_annotations();
    span->set_type(nlp::INPUT_BYTE_SPAN);
    span->add_labels()->set_value(record.begin);
    span->add_labels()->set_value(record.end);
  }
  return count;
}

void PreprocSegment::ClearTokens() {
  if (segment_ != nullptr) segment_->clear_tokens();
}

void PreprocSegment::AddToken(absl::string_view text) {
  if (segment_ == nullptr) return;
  nlp::Token* token = segment_->add_tokens();
  token->set_text(text.data(), text.size());
  token->set_output_text(text.data(), text.size());
}

// Unlike TokensSize, this accepts a null segment and reports 0.
int32_t PreprocSegment::NumTokens() const {
  return segment_ == nullptr ? 0 : segment_->tokens_size();
}

int32_t PreprocSegment::TokensSize() const {
  CHECK(segment_);
  return segment_->tokens_size();
}

void PreprocSegment::CheckIndex(int32_t i) const {
  CHECK(segment_);
  CHECK_GE(i, 0);
  CHECK_LT(i, segment_->tokens_size());
}

nlp::Token* PreprocSegment::GetToken(int32_t i) {
  CheckIndex(i);
  return segment_->mutable_tokens(i);
}

google::protobuf::RepeatedPtrField<nlp::Token>* PreprocSegment::mutable_tokens() {
  CHECK(segment_);
  return segment_->mutable_tokens();
}

void PreprocSegment::SetTokenText(int32_t i, absl::string_view text) {
  nlp::Token* token = GetToken(i);
  token->set_text(text.data(), text.size());
  token->set_output_text(text.data(), text.size());
}

std::string PreprocSegment::GetOutputText(int32_t i) const {
  CheckIndex(i);
  return segment_->tokens(i).output_text();
}

// Replaces token i with the n texts and returns the index just after them. Example: with [a, b,
// c], i=0 and two texts, one empty token is added, giving [a, b, c, _]. The swaps move c, then b,
// right by one, giving [a, _, b, c]. Positions 0 and 1 then get the texts, position 1 copies
// position 0's annotations, and the call returns 2.
int32_t PreprocSegment::InsertTokens(int32_t i, const std::vector<std::string>& text) {
  CHECK(!text.empty()) << "text must not be empty";
  CHECK_GE(i, 0);
  CHECK_LT(i, tokens_size());
  const int32_t n = static_cast<int32_t>(text.size());
  const int32_t m = segment_->tokens_size();
  auto* tokens = segment_->mutable_tokens();
  for (int32_t k = 1; k < n; ++k) tokens->Add();
  for (int32_t j = m - 1; j > i; --j) tokens->SwapElements(j, j + n - 1);
  for (int32_t k = 0; k < n; ++k) {
    nlp::Token* token = tokens->Mutable(i + k);
    token->set_text(text[k]);
    token->set_output_text(text[k]);
    if (k > 0) *token->mutable_annotations() = tokens->Get(i).annotations();
  }
  return i + n;
}

// Needs one non-empty list of non-empty texts per existing token, and each new token copies the
// annotations of the token it came from. Building into scratch and swapping at the end keeps the
// source tokens readable throughout the loop.
void PreprocSegment::SplitTokens(const std::vector<std::vector<std::string>>& tokens) {
  CHECK(segment_);
  CHECK_EQ(tokens.size(), segment_->tokens_size());
  nlp::Segment scratch;
  for (int32_t i = 0; i < static_cast<int32_t>(tokens.size()); ++i) {
    const std::vector<std::string>& split_tokens = tokens[i];
    CHECK(!split_tokens.empty());
    for (const std::string& token_text : split_tokens) {
      CHECK(!token_text.empty());
      nlp::Token* token = scratch.add_tokens();
      token->set_text(token_text);
      token->set_output_text(token_text);
      CHECK_LT(i, segment_->tokens_size());
      *token->mutable_annotations() = segment_->tokens(i).annotations();
    }
  }
  segment_->mutable_tokens()->Swap(scratch.mutable_tokens());
}

// An existing annotation of the type is reused, so repeated AddTokenLabel calls append labels to
// one annotation rather than adding new annotations.
nlp::TokenAnnotation* PreprocSegment::GetOrAddTokenAnnotation(int32_t i,
                                                              nlp::TokenAnnotationType type) {
  nlp::Token* token = GetToken(i);
  const int index = FindTokenAnnotation(*token, type);
  if (index >= 0) return token->mutable_annotations(index);
  nlp::TokenAnnotation* annotation = token->add_annotations();
  annotation->set_type(type);
  return annotation;
}

void PreprocSegment::AddTokenLabel(int32_t i, absl::string_view text) {
  GetOrAddTokenAnnotation(i, nlp::REPLACEMENT_TEXT)
      ->add_labels()
      ->set_text(text.data(), text.size());
}

void PreprocSegment::AddAppendedTextLabel(int32_t i, absl::string_view text) {
  GetOrAddTokenAnnotation(i, nlp::APPENDED_TEXT)->add_labels()->set_text(text.data(), text.size());
}

nlp::SegmentAnnotation* PreprocSegment::GetOrAddSegmentAnnotation(
    nlp::SegmentAnnotationType type) {
  // Returns null on a null segment, so callers must check the result.
  if (segment_ == nullptr) return nullptr;
  const int index = FindSegmentAnnotation(*segment_, type);
  if (index >= 0) return segment_->mutable_annotations(index);
  nlp::SegmentAnnotation* annotation = segment_->add_annotations();
  annotation->set_type(type);
  return annotation;
}

// Swaps both the pointer and the ownership flag, so each wrapper afterwards deletes only what it
// owns. A wrapper with a null segment does nothing. The check lets a segment holding user input
// swap only with one that also holds it.
void PreprocSegment::Swap(PreprocSegment* tokenizable_segment) {
  if (segment_ == nullptr) return;
  CHECK(!HasUserInputAnnotation() || tokenizable_segment->HasUserInputAnnotation())
      << "Calling Swap() is not allowed after the original-user input has been added as an "
         "annotation.";
  std::swap(segment_, tokenizable_segment->segment_);
  std::swap(owned_, tokenizable_segment->owned_);
}
