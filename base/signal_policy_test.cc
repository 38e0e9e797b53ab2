/*
 * Checks the signal policy under default settings and under lists set through the test hook. The
 * tests that turn the switch on restore the default flag and the switch at the end, so later tests
 * see the defaults again. Handler checks install a temporary SIGUSR2 handler and put the old one
 * back.
 */
#include "base/signal_policy.h"

#include <signal.h>

#include "absl/flags/flag.h"
#include "base/base_flags.h"
#include "gtest/gtest.h"

namespace {

TEST(SignalPolicyTest, OnlyHupAndPipeWithDefaultSettings) {
  EXPECT_TRUE(SignalUseAllowed("hup", SIGHUP));
  EXPECT_TRUE(SignalUseAllowed("pipe", SIGPIPE));
  // With the switch off, every use other than "hup" and "pipe" is refused, whatever its signal.
  EXPECT_FALSE(SignalUseAllowed("stackdump", 30));
  EXPECT_FALSE(SignalUseAllowed("profiling", SIGPROF));
  EXPECT_FALSE(AlternateSignalStacksEnabled());
}

TEST(SignalPolicyTest, FeatureListLastMatchWins) {
  const std::string defaults = absl::GetFlag(FLAGS_signal_features);
  // The default list has no effect while the switch is off.
  EXPECT_EQ(defaults, "failure,profiling,rtselectserver,stackdump");
  // The later "11" beats "-11". "failure" matches by use name for any signal. Signal 12 is named
  // by no item.
  SetSignalFeaturesForTesting(true, "failure,-11,11");
  EXPECT_TRUE(SignalUseAllowed("x", 11));
  EXPECT_TRUE(SignalUseAllowed("failure", 5));
  EXPECT_FALSE(SignalUseAllowed("x", 12));
  // "-hup" refuses even a default use. For stackdump on 30, "stackdump" allows it and the later
  // "-30" refuses it. Nothing names 31, so it stays allowed.
  SetSignalFeaturesForTesting(true, "-hup,stackdump,-30");
  EXPECT_FALSE(SignalUseAllowed("hup", SIGHUP));
  EXPECT_FALSE(SignalUseAllowed("stackdump", 30));
  EXPECT_TRUE(SignalUseAllowed("stackdump", 31));
  EXPECT_TRUE(AlternateSignalStacksEnabled());
  // Restores the switch and the default list for later tests.
  SetSignalFeaturesForTesting(false, defaults);
}

TEST(SignalPolicyTest, HandlersAndAlternateStacks) {
  EXPECT_FALSE(SignalHasHandler(SIGUSR2));
  struct sigaction action = {}, old = {};
  action.sa_handler = [](int) {};
  // Keeps the old action so it can be restored below.
  sigaction(SIGUSR2, &action, &old);
  EXPECT_TRUE(SignalHasHandler(SIGUSR2));
  EXPECT_FALSE(SignalHandlerInstallable("hup", SIGUSR2));
  sigaction(SIGUSR2, &old, nullptr);
  EXPECT_TRUE(SignalHandlerInstallable("pipe", SIGUSR2));
  // An invalid signal makes sigaction fail, which reads as no handler.
  EXPECT_FALSE(SignalHasHandler(-5));  // sigaction fails
  // 4096: (65535 + 4096) rounded down to pages is 65536. 65536: the sum rounds down to 65536. A
  // multiplier of 3 triples it.
  EXPECT_EQ(AlternateSignalStackSizeFor(4096, 1), 65536u);
  EXPECT_EQ(AlternateSignalStackSizeFor(65536, 1), 65536u);
  EXPECT_EQ(AlternateSignalStackSizeFor(4096, 3), 3 * 65536u);
  EXPECT_EQ(AlternateSignalStackSize() % 65536, 0u);
  for (int s : {SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGSEGV, SIGTERM}) {
    EXPECT_TRUE(SignalUsesAlternateStack(s)) << s;
  }
  EXPECT_FALSE(SignalUsesAlternateStack(SIGPROF));
  EXPECT_FALSE(SignalUsesAlternateStack(30));
}

}  // namespace
