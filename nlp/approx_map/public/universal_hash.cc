/*
 * Reads the hash's three 64-bit parameters, keeping the previous ones unless the whole record and
 * its padding read and the modulus is nonzero.
 */
#include "nlp/approx_map/public/universal_hash.h"

#include "base/logging.h"

namespace nlp {

bool UniversalHash::Load(approx_map::InputReader* reader, int padding_factor) {
  CHECK(reader != nullptr);
  uint64_t a, b, m;
  if (!reader->Read(&a, sizeof(a)) || !reader->Read(&b, sizeof(b)) ||
      !reader->Read(&m, sizeof(m))) {
    return false;
  }
  if (!approx_map::SkipPadding(reader, padding_factor, 24)) return false;
  if (m == 0) {
    LOG(WARNING) << "Universal hash with modulus 0.";
    return false;
  }
  a_ = a;
  b_ = b;
  m_ = m;
  return true;
}

}  // namespace nlp
