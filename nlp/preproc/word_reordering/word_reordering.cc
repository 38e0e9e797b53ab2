/*
 * Base-class definitions: a defaulted destructor and a Reorder that ends the process through
 * LOG(FATAL), so every usable subclass overrides it; the return only satisfies the return type.
 */
#include "nlp/preproc/word_reordering/word_reordering.h"

#include "base/logging.h"

WordReordering::~WordReordering() = default;

std::string WordReordering::Reorder(int32_t nbest, const PreprocSegment& segment,
                                    std::vector<std::vector<int32_t>>* orders,
                                    std::vector<int64_t>* values) {
  LOG(FATAL) << "Reorder must be implemented";
  return std::string();
}
