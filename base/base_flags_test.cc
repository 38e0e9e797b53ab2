/*
 * Checks that the base flags keep their compiled-in defaults and that, because their names are
 * stripped, no lookup by name reaches them, while the retired name still registers with Abseil.
 */
#include "base/base_flags.h"

#include <string>

#include "absl/flags/commandlineflag.h"
#include "absl/flags/flag.h"
#include "absl/flags/reflection.h"
#include "gtest/gtest.h"

namespace {

// Reads each flag through its FLAGS_ object, which works without a name; the expected values are
// those in the ABSL_FLAG definitions.
TEST(BaseFlagsTest, CompiledInDefaults) {
  EXPECT_EQ(absl::GetFlag(FLAGS_update_after_digest_severity), 2);
  EXPECT_FALSE(absl::GetFlag(FLAGS_dump_all_mappings));
  EXPECT_EQ(absl::GetFlag(FLAGS_min_log_level), 0);
  EXPECT_FALSE(absl::GetFlag(FLAGS_mutex_debug_switch));
  EXPECT_EQ(absl::GetFlag(FLAGS_mutex_debug_mode), 2);
  EXPECT_EQ(absl::GetFlag(FLAGS_signal_features), "failure,profiling,rtselectserver,stackdump");
}

// ABSL_RETIRED_FLAG registers its name even with stripped names, so the lookup finds it;
// SetFlagValueByName still refuses it because it is retired.
TEST(BaseFlagsTest, RetiredNameIsRegisteredWithAbseil) {
  const absl::CommandLineFlag* flag = absl::FindCommandLineFlag("tracer_debug_refcounts");
  ASSERT_NE(flag, nullptr);
  EXPECT_TRUE(flag->IsRetired());
}

TEST(BaseFlagsTest, NoFlagIsReachableByName) {
  for (const char* name : {"min_log_level", "dump_all_mappings", "signal_features",
                           "tracer_debug_refcounts", "tcmalloc_release_rate", ""}) {
    // Every mode returns empty: the stripped names and the empty name fail the lookup, and the
    // retired name is refused.
    for (int mode : {0, 1, 2}) {
      EXPECT_EQ(base::SetFlagValueByName(name, "1", mode), "") << name << " " << mode;
    }
  }
  for (const char* name : {"min_log_level", "dump_all_mappings", "signal_features",
                           "update_after_digest_severity", "mutex_debug_mode"}) {
    EXPECT_EQ(absl::FindCommandLineFlag(name), nullptr) << name;
  }
  // The defaults are unchanged afterwards, so none of the attempts wrote a value.
  EXPECT_EQ(absl::GetFlag(FLAGS_min_log_level), 0);
  EXPECT_FALSE(absl::GetFlag(FLAGS_dump_all_mappings));
}

}  // namespace
