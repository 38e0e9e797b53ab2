// The flags are compiled with their names stripped: they never enter Abseil's
// flag registry, so only their defaults are ever in force.
#define ABSL_FLAGS_STRIP_NAMES 1

#include "base/base_flags.h"

#include "absl/flags/commandlineflag.h"
#include "absl/flags/flag.h"
#include "absl/flags/reflection.h"
#include "absl/strings/str_cat.h"
#include "absl/synchronization/mutex.h"

namespace {

// Hands the debug switch to the mutex implementation.
void OnMutexDebugSwitchChange() {
  absl::EnableMutexInvariantDebugging(absl::GetFlag(FLAGS_mutex_debug_switch));
}

// This build has no mutex debug levels to select; the mode is mapped and
// dropped.
void SetMutexDebugMode(int mode) { (void)mode; }

void OnMutexDebugModeChange() {
  const int32_t value = absl::GetFlag(FLAGS_mutex_debug_mode);
  SetMutexDebugMode(value <= 0 ? 0 : (value == 1 ? 1 : 2));
}

}  // namespace

ABSL_FLAG(int32_t, update_after_digest_severity, 2,
          "Severity of the message about an Update after Digest.");
ABSL_FLAG(bool, dump_all_mappings, false,
          "The memory-map dump lists every mapping, not only executable files.");
ABSL_FLAG(int32_t, min_log_level, 0, "Messages below this severity are not written.");
ABSL_FLAG(bool, mutex_debug_switch, false, "Mutex invariant debugging.")
    .OnUpdate(OnMutexDebugSwitchChange);
ABSL_FLAG(int32_t, mutex_debug_mode, 2, "Mutex debug mode.").OnUpdate(OnMutexDebugModeChange);
ABSL_FLAG(std::string, signal_features, "failure,profiling,rtselectserver,stackdump",
          "Signals the base runtime may take over.");

// Accepted and ignored by Abseil's flag parser.
ABSL_RETIRED_FLAG(bool, tracer_debug_refcounts, false, "Retired.");

namespace base {

std::string SetFlagValueByName(absl::string_view name, absl::string_view value, int mode) {
  absl::CommandLineFlag* flag = absl::FindCommandLineFlag(name);
  if (flag == nullptr || flag->IsRetired()) return "";
  if (mode == SET_FLAG_IF_DEFAULT) {
    if (flag->CurrentValue() != flag->DefaultValue()) return "";
  } else if (mode != SET_FLAGS_VALUE) {
    return "";  // Defaults cannot be replaced through Abseil's public interface.
  }
  std::string error;
  if (!flag->ParseFrom(value, &error)) return "";
  return absl::StrCat(flag->Name(), " set to ", flag->CurrentValue(), "\n");
}

}  // namespace base
