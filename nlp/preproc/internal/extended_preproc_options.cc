/*
 * GetOption looks up key in request_options; a null value ends the process before the lookup.
 */
#include "nlp/preproc/internal/extended_preproc_options.h"

#include "base/logging.h"

bool ExtendedPreprocOptions::GetOption(const std::string& key, std::string* value) const {
  CHECK(value);
  auto it = request_options.find(key);
  if (it == request_options.end()) return false;
  *value = it->second;
  return true;
}
