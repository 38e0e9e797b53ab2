// Start-up hook of every fuzz target (libFuzzer and the replay driver call
// LLVMFuzzerInitialize once before the first input): readers log a WARNING
// or ERROR for each malformed input, so the log is cut to FATAL lines and
// protobuf's own log (its warning on each string field that is no UTF-8)
// is silenced, or a run spends its time writing diagnostics.
// LV_FUZZ_VERBOSE=1 keeps both.
#include <cstdint>
#include <cstdlib>

#include "absl/flags/flag.h"
#include "base/base_flags.h"
#include "google/protobuf/stubs/logging.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  if (getenv("LV_FUZZ_VERBOSE") == nullptr) {
    absl::SetFlag(&FLAGS_min_log_level, 3);
    google::protobuf::SetLogHandler(nullptr);
  }
  return 0;
}
