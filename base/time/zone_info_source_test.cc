/*
 * Exercises the zone-info factory with default factories that know no zone or record the name they
 * are asked, checking its lookup order, the "Etc/Unknown" rewrite, the memory source's reads and a
 * load through Abseil's own loader.
 */
#include "base/time/zone_info_source.h"

#include <cstring>
#include <string>

#include "absl/time/time.h"
#include "gtest/gtest.h"

namespace base {
namespace time {
namespace {

std::unique_ptr<ZoneInfoSource> NoZones(const std::string&) { return nullptr; }

// Reads in 1000-byte chunks until Read returns 0, which a memory source does once its cursor
// reaches the end.
std::string ReadAll(ZoneInfoSource* source) {
  std::string data;
  char chunk[1000];
  size_t n;
  while ((n = source->Read(chunk, sizeof(chunk))) > 0) data.append(chunk, n);
  return data;
}

TEST(ZoneInfoSourceTest, CriticalZoneWhenTheDefaultHasNone) {
  // Both names reach the same critical entry because the factory strips "crit:" before searching.
  for (const char* name : {"America/Los_Angeles", "crit:America/Los_Angeles"}) {
    std::unique_ptr<ZoneInfoSource> source = ZoneInfoSourceFactory(name, NoZones);
    ASSERT_NE(source, nullptr) << name;
    const std::string data = ReadAll(source.get());
    EXPECT_EQ(data.size(), static_cast<size_t>(kCriticalZoneInfo[0].size));
    EXPECT_EQ(data.substr(0, 5), "TZif2");
    EXPECT_EQ(source->Version(), "");
  }
  EXPECT_EQ(ZoneInfoSourceFactory("crit:Europe/Paris", NoZones), nullptr);
  EXPECT_EQ(ZoneInfoSourceFactory("America/Los_Angele", NoZones), nullptr);
  EXPECT_EQ(ZoneInfoSourceFactory("America/Los_Angeles/", NoZones), nullptr);
  EXPECT_EQ(ZoneInfoSourceFactory("", NoZones), nullptr);
  // strcmp stops at the embedded NUL, so lower_bound lands on the Los Angeles entry, but the
  // std::string comparison of 20 against 19 characters rejects it.
  EXPECT_EQ(ZoneInfoSourceFactory(std::string("America/Los_Angeles\0", 20), NoZones), nullptr);
}

TEST(ZoneInfoSourceTest, DefaultFactoryFirstAndUnknownAsGmt) {
  std::string asked;
  // This factory answers, so the critical table is never consulted, and it is asked for "Etc/GMT"
  // because the rewrite comes before any lookup.
  auto recording = [&](const std::string& name) -> std::unique_ptr<ZoneInfoSource> {
    asked = name;
    static const char kData[] = "TZif";
    return std::make_unique<MemZoneInfoSource>(kData, 4);
  };
  std::unique_ptr<ZoneInfoSource> source = ZoneInfoSourceFactory("Etc/Unknown", recording);
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(asked, "Etc/GMT");
  // Skip returns 0 and clamps to the bytes left: skipping 2 of 4 leaves "if" to read, and skipping
  // 10 at the end moves nothing.
  EXPECT_EQ(source->Skip(2), 0);
  EXPECT_EQ(ReadAll(source.get()), "if");
  EXPECT_EQ(source->Skip(10), 0);
}

TEST(ZoneInfoSourceTest, AbseilLoaderUsesTheFactory) {
  absl::TimeZone zone;
  ASSERT_TRUE(absl::LoadTimeZone("crit:America/Los_Angeles", &zone));
  const absl::Time t = absl::FromCivil(absl::CivilSecond(2020, 7, 1, 12, 0, 0), zone);
  // Los Angeles keeps daylight time on 1 July, so the offset is -0700.
  EXPECT_EQ(absl::FormatTime("%z", t, zone), "-0700");
}

}  // namespace
}  // namespace time
}  // namespace base
