// The named HTML character references the reference decoder knows: the
// HTML 4.01 entities plus a few extra names, sorted byte-wise by name so that
// a binary search finds them. Names are case-sensitive. Generated data.
#ifndef I18N_ICU_HELPERS_HTML_ENTITY_TABLE_H_
#define I18N_ICU_HELPERS_HTML_ENTITY_TABLE_H_

#include <cstdint>

namespace kelpicu {

struct HtmlEntity {
  const char* name;
  int32_t code_point;
};

constexpr int kNumHtmlEntities = 265;
extern const HtmlEntity kHtmlEntities[kNumHtmlEntities];

}  // namespace kelpicu

#endif  // I18N_ICU_HELPERS_HTML_ENTITY_TABLE_H_
