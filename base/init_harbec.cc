/*
 * Holds the process's start-up flags under one mutex and registers the two module initialisers
 * that check them. GetStartupState copies all three flags out under the lock. Nothing here sets
 * the flags, so they keep their false initial values, and either initialiser's CHECK ends the
 * process whenever it is run.
 */
#include "base/init_harbec.h"

#include "absl/base/const_init.h"
#include "absl/synchronization/mutex.h"
#include "base/harbecinit.h"
#include "base/logging.h"

namespace base {
namespace {

// Constant initialisation lets GetStartupState be called from static initialisers in other files.
ABSL_CONST_INIT absl::Mutex startup_mutex(absl::kConstInit);
bool doing_command_line_flags_parsing ABSL_GUARDED_BY(startup_mutex) = false;
bool after_command_line_flags_parsing ABSL_GUARDED_BY(startup_mutex) = false;
bool startup_reserved ABSL_GUARDED_BY(startup_mutex) = false;

}  // namespace

StartupState GetStartupState() {
  absl::MutexLock lock(&startup_mutex);
  // The fields follow StartupState's order: doing, after, reserved.
  return {doing_command_line_flags_parsing, after_command_line_flags_parsing,
          startup_reserved};
}

}  // namespace base

// The local copy makes the CHECK's failure text read "Check failed:
// doing_command_line_flags_parsing", which the tests match.
REGISTER_MODULE_INITIALIZER(command_line_flags_parsing, {
  const bool doing_command_line_flags_parsing =
      ::base::GetStartupState().doing_command_line_flags_parsing;
  CHECK(doing_command_line_flags_parsing)
      << "Can't call REQUIRE_MODULE_INITIALIZED(command_line_flags_parsing): "
         "InitHarbec does it for you.";
});

REGISTER_MODULE_INITIALIZER(command_line_flags_parsed, {
  const bool after_command_line_flags_parsing =
      ::base::GetStartupState().after_command_line_flags_parsing;
  CHECK(after_command_line_flags_parsing)
      << "Can't call REQUIRE_MODULE_INITIALIZED(command_line_flags_parsed): "
         "InitHarbec does it for you.";
});
