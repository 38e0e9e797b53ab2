#include "nlp/tovi/components/segmentation/mobile/static-model-provider.h"

#include <cstring>

#include "base/logging.h"
#include "nlp/tovi/components/segmentation/mobile/built-in-model-data.h"

namespace nlp_tovi {
namespace mobile {
namespace segmenter {
namespace {

constexpr char kProviderName[] = "model-provider-from-static-data";

// Walks a run of zero-terminated strings up to the first empty one.
void FillVocabulary(const uint8_t* list, size_t size, Vocabulary* vocabulary) {
  vocabulary->max_load_factor(1.0f);
  const char* p = reinterpret_cast<const char*>(list);
  const char* end = p + size;
  int id = 0;
  while (p < end && *p != '\0') {
    const void* zero = std::memchr(p, '\0', end - p);
    CHECK(zero != nullptr) << "unterminated vocabulary entry";
    const absl::string_view key(p, static_cast<const char*>(zero) - p);
    CHECK(vocabulary->emplace(key, id).second) << "duplicate key: " << key;
    ++id;
    p = static_cast<const char*>(zero) + 1;
  }
}

}  // namespace

ModelProviderFromStaticData::ModelProviderFromStaticData()
    : ModelProviderFromStaticData(kSegmenterModelBlock, kSegmenterModelBlockSize,
                                  kSegmenterChars, kSegmenterCharsSize, kSegmenterBigrams,
                                  kSegmenterBigramsSize) {}

ModelProviderFromStaticData::ModelProviderFromStaticData(const uint8_t* block, size_t block_size,
                                                         const uint8_t* chars, size_t chars_size,
                                                         const uint8_t* bigrams,
                                                         size_t bigrams_size)
    : params_(block, block_size) {
  FillVocabulary(chars, chars_size, &chars_);
  FillVocabulary(bigrams, bigrams_size, &bigrams_);
  // Logs "Unable to get TaskSpec" and leaves the context empty on failure;
  // the segmenter built on it is then invalid.
  params_.UpdateTaskContext(&context_);
}

std::string StaticModelProviderName() {
  static const bool registered =
      RegisterModelProvider(kProviderName, new ModelProviderFromStaticData());
  return registered ? kProviderName : "";
}

}  // namespace segmenter
}  // namespace mobile
}  // namespace nlp_tovi
