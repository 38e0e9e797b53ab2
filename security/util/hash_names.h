// Name types of the hash functions; each holds the name its hash reports.
#ifndef SECURITY_UTIL_HASH_NAMES_H_
#define SECURITY_UTIL_HASH_NAMES_H_

#include <string>

namespace security {

struct MD5Name { static const std::string& Get(); };
struct SHA1Name { static const std::string& Get(); };
struct SHA256Name { static const std::string& Get(); };
struct SHA512Name { static const std::string& Get(); };

}  // namespace security

#endif  // SECURITY_UTIL_HASH_NAMES_H_
