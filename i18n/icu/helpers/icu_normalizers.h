// The process-wide ICU normalisers and the "n4m" normalisation.
//
// GetNFCNormalizer returns ICU's NFC instance, GetN4MNormalizer the custom
// "n4m" instance (NFKC_Casefold with local changes, compose mode) from the
// ICU data package compiled into the library, which is handed to ICU before
// the first instance is requested. Both are fetched once (thread-safe) and
// owned by ICU; a failure is logged and leaves the getter returning null,
// except that GetN4MNormalizer throws std::bad_alloc when memory ran out
// while it created the instance, and the next call creates it again.
//
// NormalizeN4M returns text[0, length) normalised with "n4m". Ill-formed
// UTF-8 passes through. If the "n4m" instance is not available it logs an
// error and returns the input unchanged; GetN4MNormalizer's std::bad_alloc
// reaches the caller.
#ifndef I18N_ICU_HELPERS_ICU_NORMALIZERS_H_
#define I18N_ICU_HELPERS_ICU_NORMALIZERS_H_

#include <cstdint>
#include <string>

#include <unicode/normalizer2.h>

namespace kelpicu {

const icu::Normalizer2* GetNFCNormalizer();
const icu::Normalizer2* GetN4MNormalizer();

std::string NormalizeN4M(const char* text, int32_t length);

}  // namespace kelpicu

#endif  // I18N_ICU_HELPERS_ICU_NORMALIZERS_H_
