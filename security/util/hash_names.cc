/*
 * Each name type's Get returns a reference to one heap string built on the first call and never
 * freed, so the reference stays valid until process exit.
 */
#include "security/util/hash_names.h"

namespace security {

const std::string& MD5Name::Get() {
  static const std::string* const name = new std::string("MD5");
  return *name;
}
const std::string& SHA1Name::Get() {
  static const std::string* const name = new std::string("SHA1");
  return *name;
}
const std::string& SHA256Name::Get() {
  static const std::string* const name = new std::string("SHA256");
  return *name;
}
const std::string& SHA512Name::Get() {
  static const std::string* const name = new std::string("SHA512");
  return *name;
}

}  // namespace security
