// Linked into the dictionary fuzz targets: the readers' validation dumps
// and look-up diagnostics (diagnostics.h) go nowhere, as the shared start-up
// hook does with the log, or a run writes gigabytes of them.
// LV_FUZZ_VERBOSE=1 keeps them.
#include <cstdlib>
#include <ostream>

#include "translating/native_app/dictionary/diagnostics.h"

namespace translating::native_app::mergeddict::fuzz {
namespace {

// An ostream without a buffer discards what is written to it.
std::ostream discarded(nullptr);

// Kept for the whole run (a global, so no leak is reported).
ScopedDiagnosticStream* const quiet =
    getenv("LV_FUZZ_VERBOSE") == nullptr ? new ScopedDiagnosticStream(&discarded) : nullptr;

}  // namespace
}  // namespace translating::native_app::mergeddict::fuzz
