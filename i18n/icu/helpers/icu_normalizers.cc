/*
 * Creates the process-wide NFC and "n4m" normalisers once each, registering the embedded ICU data
 * first, and normalises text with "n4m".
 */
#include "i18n/icu/helpers/icu_normalizers.h"

#include <unicode/bytestream.h>
#include <unicode/stringpiece.h>

#include "base/logging.h"
#include "i18n/icu/data/embedded_icu_data.h"
#include "i18n/icu/errorcode.h"

namespace kelpicu {

const icu::Normalizer2* GetNFCNormalizer() {
  static const icu::Normalizer2* const nfc = [] {
    // Must come before the instance is requested.
    RegisterEmbeddedICUData();
    ErrorCode error;
    const icu::Normalizer2* instance = icu::Normalizer2::getNFCInstance(error);
    return error.isSuccess() ? instance : nullptr;
  }();
  return nfc;
}

const icu::Normalizer2* GetN4MNormalizer() {
  // An initialiser that throws leaves the static to be initialised again by
  // the next call: a creation that ran out of memory is not kept.
  static const icu::Normalizer2* const n4m = [] {
    RegisterEmbeddedICUData();
    ErrorCode error;
    const icu::Normalizer2* instance =
        icu::Normalizer2::getInstance(nullptr, "n4m", UNORM2_COMPOSE, error);
    // Resets the status before throwing, so the holder's destructor logs nothing for the
    // out-of-memory case.
    error.ThrowIfOutOfMemory();
    return error.isSuccess() ? instance : nullptr;
  }();
  return n4m;
}

std::string NormalizeN4M(const char* text, int32_t length) {
  if (text == nullptr || length <= 0) return std::string();
  const icu::Normalizer2* n4m = GetN4MNormalizer();
  if (n4m == nullptr) {
    LOG_EVERY_N_SEC(ERROR, 60)
        << "The n4m normaliser is not available; text left unnormalised";
    return std::string(text, length);
  }
  std::string result;
  // The length is only a capacity hint; the normalised text may be longer or shorter.
  icu::StringByteSink<std::string> sink(&result, length);
  ErrorCode error;
  // A failure here is logged when error goes out of scope.
  n4m->normalizeUTF8(0, icu::StringPiece(text, length), sink, nullptr, error);
  return result;
}

}  // namespace kelpicu
