#include "nlp/lexmora/vesk/decoder/offline_decoder_base.h"

#include "base/logging.h"
#include "nlp/common/segment.pb.h"
#include "nlp/lexmora/vesk/nmt_decoder/wordpiece_preprocessor.h"
#include "nlp/postproc/legacy/postprocessor_selector.h"
#include "nlp/postproc/legacy/preproc_text.h"
#include "nlp/preproc/internal/extended_preproc_options.h"
#include "nlp/preproc/internal/extended_preprocessor.h"
#include "nlp/preproc/internal/preproc_utilities.h"

namespace {
constexpr int32_t kUnknownLanguage = 26;
}  // namespace

std::string OfflineDecoderBase::Preprocess(ExtendedPreprocessor* preprocessor, int32_t language,
                                           absl::string_view todo, absl::string_view text) {
  VLOG(1) << "PREPROC_TODO: " << todo;
  // The options depend only on the language; the CHECK below aborts the process on a null
  // preprocessor.
  ExtendedPreprocOptions options(language);
  CHECK(preprocessor != nullptr) << "'preprocessor' Must be non NULL";
  std::vector<nlp::Segment> segments;
  preprocessor->Preprocess(options, todo, text, &segments);
  // The result is whatever text the segments join to; both lines are logged at verbosity 1 to
  // trace the pipeline.
  std::string result = PreprocUtilities::SegmentsToText(segments);
  VLOG(1) << "PREPROC_TEXT: " << result;
  return result;
}

std::string OfflineDecoderBase::WordpiecesToText(absl::string_view text) {
  return WordpieceStringToText(text);
}

bool OfflineDecoderBase::ProjectAlignment(const std::vector<std::string>& source_before,
                                          const translating::offline::DecodeOut& target_before,
                                          std::vector<std::string>* source_after,
                                          translating::offline::DecodeOut* target_after) {
  // The outputs are cleared first, so on the false return below the caller sees empty results
  // rather than stale ones.
  source_after->clear();
  target_after->tokens.clear();
  target_after->align_prob.clear();
  const size_t num_target_pieces = target_before.tokens.size();
  // Each source piece needs its own row, and each of those rows must be at least as wide as the
  // target pieces. Any extra rows or columns are never read.
  bool shape_ok = source_before.size() <= target_before.align_prob.size();
  for (size_t k = 0; shape_ok && k < source_before.size(); ++k) {
    shape_ok = target_before.align_prob[k].size() >= num_target_pieces;
  }
  if (!shape_ok) {
    LOG(ERROR) << "Alignment matrix does not cover " << source_before.size()
               << " source pieces and " << num_target_pieces << " target pieces";
    return false;
  }
  std::vector<int32_t> source_span;
  WordpiecesToTokens(source_before, source_after, &source_span);
  std::vector<int32_t> target_span;
  WordpiecesToTokens(target_before.tokens, &target_after->tokens, &target_span);
  CHECK_EQ(source_span.size(), source_after->size());
  CHECK_EQ(target_span.size(), target_after->tokens.size());

  for (size_t a = 0; a < source_span.size(); ++a) {
    const size_t row_start = source_span[a];
    // A span entry is treated as the first piece of its word, so the word ends where the next word
    // starts, or at the last source piece.
    const size_t row_end = a + 1 < source_span.size() ? source_span[a + 1] : source_before.size();
    std::vector<float> row(target_span.size(), 0.0f);
    for (size_t i = 0; i < target_span.size(); ++i) {
      const size_t col_start = target_span[i];
      const size_t col_end =
          i + 1 < target_span.size() ? target_span[i + 1] : num_target_pieces;
      // Each target word must cover at least one piece; this also keeps the division below from
      // dividing by zero.
      CHECK_GT(col_end, col_start);
      for (size_t k = row_start; k < row_end; ++k) {
        for (size_t j = col_start; j < col_end; ++j) row[i] += target_before.align_prob[k][j];
      }
      // The values are summed over every cell of the word pair and divided by the target word's
      // piece count. For example, with rows {0.1, 0.4} and {0.2, 0.3}, two source pieces form one
      // word and two target pieces form another: (0.1 + 0.4 + 0.2 + 0.3) / 2 = 0.5.
      row[i] /= static_cast<float>(col_end - col_start);
    }
    target_after->align_prob.push_back(std::move(row));
  }
  return true;
}

std::string OfflineDecoderBase::Postprocess(int32_t language, absl::string_view source_sentence,
                                            absl::string_view translation) {
  // For the unknown language the post-processors are skipped and the text comes back byte for
  // byte.
  if (language == kUnknownLanguage) return std::string(translation);
  PreprocText text;
  nlp::PostprocessorSelector::GetInstance()->Postprocess(language, translation, source_sentence,
                                                         false, false, &text);
  return text.ToString();
}
