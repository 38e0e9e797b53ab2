/*
 * Exercises module matching, level caching and setting parsing through fresh and reused site
 * words, plus the raw line SetVLOGLevel writes and reads that run during writes.
 */
#include "base/vlog_is_on.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#include <string>
#include <vector>

#include "base/logging.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "platform/android/testing/log_capture.h"

// The pattern list is process-wide and only grows, so every test uses module
// names of its own.
namespace {

using base::SetVLOGLevel;

// Its level half is kNoMatch and its generation half 0, which the counter, starting at 1, reaches
// again only after wrapping.
constexpr int32_t kFreshSite = static_cast<int32_t>(0x80000000u);

// Evaluates a VLOG statement at a new site in `file` at `level`.
bool On(const char* file, int level) {
  int32_t site = kFreshSite;
  return base::VLogIsOn(&site, level, file);
}

TEST(VlogIsOnTest, DefaultLevelIsZero) {
  EXPECT_TRUE(On("some/dir/untouched_module.cc", 0));
  EXPECT_FALSE(On("some/dir/untouched_module.cc", 1));
}

TEST(VlogIsOnTest, MergedDictModuleGetsLevelOneOnly) {
  const char* file = "translating/native_app/dictionary/mergeddicttrans.cc";
  // No entry covers the name yet, so the old level returned is the default 0.
  EXPECT_EQ(SetVLOGLevel("mergeddicttrans", 1), 0);
  EXPECT_TRUE(On(file, 1));
  EXPECT_FALSE(On(file, 2));
  EXPECT_FALSE(On("translating/native_app/dictionary/merged_dict.cc", 1));
  // With no glob, the pattern matches only the whole module name.
  EXPECT_FALSE(On("translating/native_app/dictionary/mergeddicttrans_state.cc", 1));
  // A second call finds the exact entry, returns its level and keeps one entry.
  EXPECT_EQ(SetVLOGLevel("mergeddicttrans", 1), 1);
  EXPECT_TRUE(On(file, 1));
}

TEST(VlogIsOnTest, ModuleNameDropsExtensionAndInlSuffix) {
  SetVLOGLevel("modnamefoo", 2);
  // The module drops ".h" and "-inl"; ".pb.cc" is cut at the first dot, both giving "modnamefoo".
  EXPECT_TRUE(On("x/modnamefoo-inl.h", 2));
  EXPECT_TRUE(On("x/modnamefoo.pb.cc", 2));
  EXPECT_TRUE(On("modnamefoo", 2));
  EXPECT_FALSE(On("x/modnamefoo_test.cc", 1));
  EXPECT_FALSE(On("x/modnamefoox.cc", 1));
}

TEST(VlogIsOnTest, PatternsWithSlashMatchThePathWithoutExtension) {
  SetVLOGLevel("pathdir/pathb*", 1);
  EXPECT_TRUE(On("pathdir/pathbar.cc", 1));
  // A pattern with '/' meets the whole path without extension, here "x/pathdir/pathbar", which
  // starts with "x/".
  EXPECT_FALSE(On("x/pathdir/pathbar.cc", 1));
  SetVLOGLevel("globbar*", 1);
  EXPECT_TRUE(On("globbar.cc", 1));
  // A pattern without '/' sees only the base name, whatever the folders.
  EXPECT_TRUE(On("x/a/globbarista.cc", 1));
  SetVLOGLevel("q?mark", 3);
  EXPECT_TRUE(On("d/qxmark.cc", 3));
  EXPECT_FALSE(On("d/qxxmark.cc", 1));
}

TEST(VlogIsOnTest, NewestMatchingEntryWins) {
  SetVLOGLevel("newestmod", 3);
  SetVLOGLevel("newest*", 1);
  // "newest*" went in later, so it sits at the head and gives newestmod level 1 despite its own
  // entry of 3.
  EXPECT_TRUE(On("newestmod.cc", 1));
  EXPECT_FALSE(On("newestmod.cc", 2));
  EXPECT_TRUE(On("newestother.cc", 1));
}

TEST(VlogIsOnTest, TextCoveredByOlderGlobReturnsItsLevelAndAddsNothing) {
  EXPECT_EQ(SetVLOGLevel("coverglob*", 3), 0);
  EXPECT_EQ(SetVLOGLevel("coverglobxyz", 5), 3);
  EXPECT_TRUE(On("coverglobxyz.cc", 3));
  EXPECT_FALSE(On("coverglobxyz.cc", 4));
}

TEST(VlogIsOnTest, SitesFollowLevelChanges) {
  int32_t site = kFreshSite;
  EXPECT_FALSE(base::VLogIsOn(&site, 1, "changing.cc"));
  SetVLOGLevel("changing", 2);
  // The same word resolves again after each SetVLOGLevel, since each call bumps the generation.
  EXPECT_TRUE(base::VLogIsOn(&site, 1, "changing.cc"));
  SetVLOGLevel("changing", 0);
  EXPECT_FALSE(base::VLogIsOn(&site, 1, "changing.cc"));
}

TEST(VlogIsOnTest, GenerationIsComparedInSixteenBits) {
  int32_t stale = kFreshSite;
  EXPECT_FALSE(base::VLogIsOn(&stale, 1, "wrapmod.cc"));
  SetVLOGLevel("wrapmod", 5);
  // One call for wrapmod and 65535 for wrapother add 65536 to the generation, so its low 16 bits
  // match the stale word again and the cached no-match, read as level 0, passes for current.
  for (int i = 1; i < 65536; ++i) SetVLOGLevel("wrapother", i & 7);
  // 65536 generations later the old word looks current again.
  EXPECT_FALSE(base::VLogIsOn(&stale, 1, "wrapmod.cc"));
  EXPECT_TRUE(On("wrapmod.cc", 5));
}

TEST(VlogIsOnTest, LevelsAreStoredInSixteenBits) {
  // The word keeps only the low 16 bits of 40000, which sign-extend to -25536 when read back.
  SetVLOGLevel("bigmod", 40000);
  int32_t site = kFreshSite;
  EXPECT_TRUE(base::VLogIsOn(&site, 40000, "bigmod.cc"));  // resolved: full level
  EXPECT_FALSE(base::VLogIsOn(&site, 0, "bigmod.cc"));     // cached: 40000 - 65536
}

TEST(VlogIsOnTest, GlobMatch) {
  struct Case {
    const char* pattern;
    const char* text;
    bool match;
  };
  // "?" takes any character, the text's "*" included, while a literal pattern character never
  // matches a text "*".
  const Case cases[] = {
      {"", "", true},          {"", "a", false},        {"*", "", true},
      {"**", "", true},        {"a*", "a", true},       {"a*b", "a", false},
      {"*b", "ab", true},      {"a*b*c", "axbyc", true}, {"a*c", "abcd", false},
      {"?", "", false},        {"?", "*", true},        {"a", "*", false},
      {"*", "*", true},        {"Ab", "ab", false},     {"a?c", "abc", true},
      {"*x", "x", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(base::VModuleGlobMatch(c.pattern, strlen(c.pattern), c.text, strlen(c.text)),
              c.match)
        << c.pattern << " / " << c.text;
  }
  // Lengths, not terminators, bound both texts.
  EXPECT_TRUE(base::VModuleGlobMatch("abX", 2, "abY", 2));
}

TEST(VlogIsOnTest, ParseVModuleSettingAppliesNameLevelPairs) {
  // "parseb=x" is skipped because strtol finds no digits after its '='.
  base::vmodule_setting = "parsea=1,parseb=x,parsed=3";
  base::ParseVModuleSetting();
  EXPECT_TRUE(On("parsea.cc", 1));
  EXPECT_FALSE(On("parseb.cc", 1));
  EXPECT_TRUE(On("parsed.cc", 3));

  base::vmodule_setting = "parsee,parsef=2";
  base::ParseVModuleSetting();
  // The name runs from the start to its '=', so the comma belongs to it and module "parsee,parsef"
  // gets level 2.
  EXPECT_TRUE(On("parsee,parsef.cc", 2));
  EXPECT_FALSE(On("parsef.cc", 1));
  base::vmodule_setting = "";
  base::ParseVModuleSetting();
}

TEST(VlogIsOnTest, VlogMacroWritesOnlyEnabledLevels) {
  platform::ScopedAndroidLogCapture capture;
  VLOG(1) << "off";
  // This file's module is "vlog_is_on_test", so VLOG(1) turns on here and VLOG(2) stays off.
  SetVLOGLevel("vlog_is_on_test", 1);
  VLOG(1) << "on";
  VLOG(2) << "off";
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_EQ(capture.lines()[0].priority, 3);
  EXPECT_THAT(capture.lines()[0].text, ::testing::EndsWith(" on\n"));
}

// __FILE__ is the path from the top of the tree, so a pattern with a folder
// reaches real statements. Run in a child: the entry would switch on every
// statement of this file.
TEST(VlogIsOnDeathTest, FolderPatternsMatchRealStatements) {
  // The slash pattern meets __FILE__ without its extension, and _exit reports both checks from the
  // child.
  EXPECT_EXIT(
      {
        const bool before = VLOG_IS_ON(3);
        SetVLOGLevel("base/vlog_is_on_t?st", 3);
        _exit(!before && VLOG_IS_ON(3) ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

// Readers walk the pattern list without a lock while writers add entries at
// its head; under the sanitizers this checks that readers only ever see
// fully built entries.
TEST(VlogIsOnTest, ConcurrentReadersAndWriters) {
  std::atomic<bool> stop{false};
  std::vector<std::thread> readers;
  for (int r = 0; r < 4; ++r) {
    readers.emplace_back([&stop] {
      int32_t site = kFreshSite;
      while (!stop.load()) {
        // The reused site resolves again as each write bumps the generation, while On walks the
        // list from a fresh site every pass.
        base::VLogIsOn(&site, 1, "concurrent/reader_module.cc");
        On("concurrent/conc_17.cc", 1);
      }
    });
  }
  for (int i = 0; i < 200; ++i) {
    SetVLOGLevel(("conc_" + std::to_string(i)).c_str(), 1);
  }
  stop.store(true);
  for (std::thread& t : readers) t.join();
  EXPECT_TRUE(On("concurrent/conc_17.cc", 1));
  EXPECT_FALSE(On("concurrent/reader_module.cc", 1));
}

TEST(VlogIsOnDeathTest, SetVlogLevelWritesRawLineWhenItsOwnModuleIsVerbose) {
  // "rawquiet" is set while VLOG(1) is off for vlog_is_on.cc, so it logs nothing; the "vlog_is_on"
  // call bumps the generation before its own check, which then sees level 1 and logs, as does
  // "rawloud".
  EXPECT_EXIT(
      {
        SetVLOGLevel("rawquiet", 1);
        SetVLOGLevel("vlog_is_on", 1);
        SetVLOGLevel("rawloud", 2);
        _exit(0);
      },
      testing::ExitedWithCode(0),
      "^I0000 00:00:[0-9]+\\.[0-9]{6} +[0-9]+ vlog_is_on\\.cc:[0-9]+\\] RAW: Set VLOG level for "
      "\"vlog_is_on\" to 1\n"
      "I0000 [^\n]+\\] RAW: Set VLOG level for \"rawloud\" to 2\n$");
}

}  // namespace
