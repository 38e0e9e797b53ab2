/*
 * Splits token texts into word pieces with a WordpiecePreprocessor loaded from the "model_pb_str"
 * option. Init and ValidateOptions parse the same option pairs: Init ends the process on bad input
 * and keeps the model in wpm_, while ValidateOptions only reports problems and loads a throwaway
 * copy. While wpm_ is null, Tokenize and Annotate return at once. Otherwise each token goes
 * through EncodeToken. Tokenize replaces tokens with their pieces once a whole segment is encoded,
 * and Annotate attaches the joined pieces as a label.
 */
#include "nlp/preproc/internal/preproc_wordpiecemodel_mobile.h"

#include <algorithm>

#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "base/log_escape.h"
#include "base/logging.h"
#include "nlp/components/component_utilities.h"

namespace nlp {
namespace {

constexpr char kModelKey[] = "model_pb_str";
constexpr char kModeKey[] = "mode";

}  // namespace

void PreprocWordPieceModelMobile::Init(const std::string& options) {
  // The default is set before parsing, so a spec without "mode" runs in annotate mode; keys are
  // applied in order, so a repeated key's last value wins.
  SetMode(PREPROC_ANNOTATE);
  ComponentOptionPairs pairs;
  ParseComponentOptions(options, &pairs);
  std::string model_pb_str;
  for (const auto& [key, value] : pairs) {
    if (key == kModelKey) {
      model_pb_str = value;
    } else if (key == kModeKey) {
      PreprocMode mode;
      if (!ParsePreprocMode(value, &mode)) LOG(FATAL) << "Unsupported mode: " << base::EscapeForLog(value);
      SetMode(mode);
    } else {
      LOG(FATAL) << "Unknown option: " << base::EscapeForLog(key) << "="
                 << base::EscapeForLog(value);
    }
  }
  // Leaving wpm_ null here is what makes Tokenize and Annotate pass segments through unchanged.
  if (model_pb_str.empty()) return;
  wpm_ = std::make_unique<WordpiecePreprocessor>();
  CHECK(wpm_->LoadFromPbStr(model_pb_str));
}

bool PreprocWordPieceModelMobile::ValidateOptions(const std::string& options,
                                                  std::string* error) const {
  ComponentOptionPairs pairs;
  if (!ParseComponentOptions(options, &pairs, error)) return false;
  const std::string* model_pb_str = nullptr;
  for (const auto& [key, value] : pairs) {
    if (key == kModelKey) {
      model_pb_str = &value;
    } else if (key == kModeKey) {
      PreprocMode mode;
      if (!ParsePreprocMode(value, &mode)) {
        *error = "Unsupported mode: " + base::EscapeForLog(value);
        return false;
      }
    } else {
      *error =
          absl::StrCat("Unknown option: ", base::EscapeForLog(key), "=", base::EscapeForLog(value));
      return false;
    }
  }
  // Accepted without loading, matching Init, which keeps no model in this case.
  if (model_pb_str == nullptr || model_pb_str->empty()) return true;
  // A local preprocessor, because this method is const: the model is only checked, then discarded.
  WordpiecePreprocessor preprocessor;
  std::string reason;
  if (!preprocessor.LoadFromPbStr(*model_pb_str, &reason)) {
    *error = "word-piece model does not load: " + reason;
    return false;
  }
  return true;
}

std::vector<std::string> PreprocWordPieceModelMobile::EncodeToken(const std::string& text) const {
  std::vector<std::string> parts;
  // No SkipEmpty: "o  o" yields the words "o", "" and "o", and an empty text yields one empty
  // word.
  for (absl::string_view word : absl::StrSplit(text, ' ')) {
    // A word that fails is logged by the encoder and adds what it appended.
    wpm_->EncodeWord(std::string(word), &parts);
  }
  // Merging once over the token's whole list, not per word, is what joins unknown pieces of
  // adjacent words into one piece.
  wpm_->MergeUnknownPieces(&parts);
  return parts;
}

void PreprocWordPieceModelMobile::Tokenize(const ExtendedPreprocOptions& options,
                                           std::vector<std::unique_ptr<PreprocSegment>>* segments) {
  if (wpm_ == nullptr) return;
  for (auto& segment : *segments) {
    // parts[i] holds token i's pieces; splitting only after the loop keeps GetToken(i) indices
    // valid while the segment is still being encoded.
    std::vector<std::vector<std::string>> parts(segment->NumTokens());
    for (int32_t i = 0; i < segment->NumTokens(); ++i) {
      const std::string& text = segment->GetToken(i)->text();
      parts[i] = EncodeToken(text);
      // A token cannot be empty; an empty piece (an empty symbol text or
      // exception) is dropped.
      parts[i].erase(std::remove(parts[i].begin(), parts[i].end(), std::string()), parts[i].end());
      if (parts[i].empty()) {
        LOG(ERROR) << "No word piece for token '" << base::EscapeForLog(text)
                   << "'; the token is kept as it is";
        // A token cannot be empty: an empty one stands as an empty word would.
        parts[i].push_back(text.empty() ? std::string(kBowChar) : text);
      }
    }
    segment->SplitTokens(parts);
  }
}

void PreprocWordPieceModelMobile::Annotate(const ExtendedPreprocOptions& options,
                                           std::vector<std::unique_ptr<PreprocSegment>>* segments) {
  if (wpm_ == nullptr) return;
  for (auto& segment : *segments) {
    for (int32_t i = 0; i < segment->NumTokens(); ++i) {
      // Encodes the output text, so a replacement made by an earlier component is what gets cut
      // into pieces.
      const std::string text = segment->GetOutputText(i);
      const std::vector<std::string> parts = EncodeToken(text);
      // Empty pieces are not removed here, so an empty word shows in the label as a doubled blank
      // between its neighbours.
      if (parts.empty()) {
        LOG(ERROR) << "No word piece for token '" << base::EscapeForLog(text)
                   << "'; the token is kept as it is";
        continue;
      }
      segment->AddTokenLabel(i, absl::StrJoin(parts, " "));
    }
  }
}

REGISTER_PREPROC_COMPONENT(PreprocWordPieceModelMobile);

}  // namespace nlp
