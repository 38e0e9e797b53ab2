// The ICU common-data package compiled into the library.
//
// The package (ICU's .dat layout, items prefixed "icudt72l/") holds the
// custom "n4m" normalisation data, n4m.nrm. GetEmbeddedICUData returns its
// address (16-byte aligned), GetEmbeddedICUDataSize its length in bytes.
//
// RegisterEmbeddedICUData hands the package to ICU once per process, in
// addition to ICU's own data, so that Normalizer2::getInstance(nullptr, "n4m",
// ...) finds it while ICU's standard instances (NFC, NFKC, ...) keep coming
// from ICU's own data. It is safe to call from any thread and at any time;
// it returns whether ICU accepted the package (the first call's result).
// A call during which memory ran out throws std::bad_alloc instead and does
// not count as the first: the next call hands the package over again.
#ifndef I18N_ICU_DATA_EMBEDDED_ICU_DATA_H_
#define I18N_ICU_DATA_EMBEDDED_ICU_DATA_H_

#include <cstddef>

const void* GetEmbeddedICUData();
size_t GetEmbeddedICUDataSize();

namespace kelpicu {

bool RegisterEmbeddedICUData();

}  // namespace kelpicu

#endif  // I18N_ICU_DATA_EMBEDDED_ICU_DATA_H_
