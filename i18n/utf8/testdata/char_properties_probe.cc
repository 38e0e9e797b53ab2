// Shared library for char_properties_so_test: the character-property module
// linked in as the translation library links it, and one exported query.
#include <cstdint>

#include "i18n/utf8/char_properties.h"

// -1 when the name does not resolve, else whether text starts with a member.
extern "C" __attribute__((visibility("default"))) int lv_char_property_holds(
    const char* name, const char* text, int32_t length) {
  const CharProperty* property = CharProperty::Lookup(name);
  if (property == nullptr) return -1;
  return property->HoldsFor(text, length) ? 1 : 0;
}
