/*
 * Gives one byte of the focus word as the feature value: the argument picks the position, counted
 * from the end when negative, and a focus or position outside the word gives
 * ByteFeatureType::kNullValue.
 */
#include "nlp/tovi/components/common/mobile/features/word-byte.h"

#include <string>

namespace nlp_tovi {
namespace mobile {

bool WordByte::Init(TaskContext* context) {
  set_feature_type(new ByteFeatureType(Name()));
  return true;
}

FeatureValue WordByte::Compute(const WorkspaceSet& workspaces, const Sentence& sentence,
                               int focus) const {
  if (focus < 0 || focus >= sentence.token_size()) return ByteFeatureType::kNullValue;
  const std::string& word = sentence.token(focus).word();
  int64_t position = argument();
  if (position < 0) {
    // -1 on "hello" becomes 4, which gives 'o'.
    position += static_cast<int64_t>(word.size());
    if (position < 0) return ByteFeatureType::kNullValue;
  }
  if (position >= static_cast<int64_t>(word.size())) return ByteFeatureType::kNullValue;
  // Cast through unsigned char so bytes above 0x7F give 128 to 255 rather than negative values.
  return static_cast<unsigned char>(word[position]);
}

LV_TOVI_REGISTER_CLASS(SentenceFeature, "word-byte", WordByte);

}  // namespace mobile
}  // namespace nlp_tovi
