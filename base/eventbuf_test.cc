/*
 * Exercises the event buffer: the global text before any buffer exists, the load-time registration
 * of its module initialiser, ring overwrite and dump order, and replacement of the global buffer.
 */
#include "base/eventbuf.h"

#include <string>

#include "base/harbecinit.h"
#include "gtest/gtest.h"

namespace {

TEST(EventBufferTest, GlobalTextWithoutBuffer) {
  // Relies on no global buffer existing yet: the initialiser's size is 0, and
  // CreateGlobalEventBuffer is first called by a later test in this file.
  EXPECT_EQ(GlobalEventBufferText(), "(no event buffer)");
}

TEST(EventBufferTest, InitialiserIsRegisteredAtLoad) {
  EXPECT_NE(base::FindModuleInitializer("module", "global_eventbuf_initialized"), nullptr);
}

TEST(EventBufferTest, DumpsTheLastEntriesInEitherOrder) {
  EventBuffer buffer(3);
  const int64_t t0 = buffer.start_time();
  // Times are offsets from start_time, and Dump prints the time minus start_time, so t0 + 5 would
  // show as "E 5".
  buffer.AddForTesting(t0 + 5, "first %d", 1, 0, 0, 0);
  buffer.AddForTesting(t0 + 6, "second %d %d", 2, 3, 0, 0);
  buffer.AddForTesting(t0 + 7, "third", 0, 0, 0, 0);
  buffer.AddForTesting(t0 + 8, "fourth %d", 4, 0, 0, 0);  // overwrites "first"
  std::string newest;
  buffer.Dump(&newest, 2, true);
  EXPECT_NE(newest.find("Cycles/Sec: "), std::string::npos);
  // Four adds into three slots leave next_ at 1; newest first reads slot 0 and then slot 2, which
  // hold fourth and third.
  EXPECT_EQ(newest.substr(newest.find('\n') + 1), "E 8 fourth 4\nE 7 third\n");
  std::string oldest;
  buffer.Dump(&oldest, 10, false);
  // Oldest first with n = 10 is clamped to 3 and starts at slot 1, giving second, third and
  // fourth.
  EXPECT_EQ(oldest.substr(oldest.find('\n') + 1), "E 6 second 2 3\nE 7 third\nE 8 fourth 4\n");
}

TEST(EventBufferTest, EmptyEntriesAreSkippedAndGlobalBufferReplaced) {
  CreateGlobalEventBuffer(4);
  std::string text = GlobalEventBufferText();
  EXPECT_EQ(text.rfind("Cycles/Sec: ", 0), 0u);
  // A fresh buffer holds only empty entries, which Dump skips, so only the rate line appears.
  EXPECT_EQ(text.find("E "), std::string::npos);
  CreateGlobalEventBuffer(2);
  EXPECT_EQ(GlobalEventBufferText().find("E "), std::string::npos);
}

}  // namespace
