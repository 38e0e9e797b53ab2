// Tunable values of the base runtime, as Abseil flags that keep their
// compiled-in defaults: they are built with their names stripped, so no
// command line and no lookup by name can reach them. Read with
// absl::GetFlag(FLAGS_<name>).
//
//   update_after_digest_severity  int32   2   severity of the SHA-256 wrapper's
//                                             "Update after Digest" message
//   dump_all_mappings             bool    false  memory-map dump lists every
//                                             mapping
//   min_log_level                 int32   0   messages below it are not written
//   mutex_debug_switch            bool    false  (change hook only)
//   mutex_debug_mode              int32   2   (change hook only)
//   signal_features               string  "failure,profiling,rtselectserver,stackdump"
//
// SetFlagValueByName(name, value, mode) asks Abseil's flag library to set a
// flag by name (mode 0 sets the value, mode 1 sets it only while the flag
// still holds its default). On success it returns "<name> set to <value>\n",
// otherwise "". With stripped names nothing is found, so it returns "".
#ifndef BASE_BASE_FLAGS_H_
#define BASE_BASE_FLAGS_H_

#include <cstdint>
#include <string>

#include "absl/flags/declare.h"
#include "absl/strings/string_view.h"

ABSL_DECLARE_FLAG(int32_t, update_after_digest_severity);
ABSL_DECLARE_FLAG(bool, dump_all_mappings);
ABSL_DECLARE_FLAG(int32_t, min_log_level);
ABSL_DECLARE_FLAG(bool, mutex_debug_switch);
ABSL_DECLARE_FLAG(int32_t, mutex_debug_mode);
ABSL_DECLARE_FLAG(std::string, signal_features);

namespace base {

enum FlagSettingMode : int {
  SET_FLAGS_VALUE = 0,
  SET_FLAG_IF_DEFAULT = 1,
  SET_FLAGS_DEFAULT = 2,
};

std::string SetFlagValueByName(absl::string_view name, absl::string_view value, int mode);

}  // namespace base

#endif  // BASE_BASE_FLAGS_H_
