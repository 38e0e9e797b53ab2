// Zone-information sources for the Abseil time-zone loader. The factory
// installed as Abseil's zone-info source factory answers "Etc/Unknown" as
// "Etc/GMT", then asks an embedded zone table (only when a provider is
// linked; none is), then the default factory, and last the built-in
// critical table ("America/Los_Angeles", also as "crit:America/Los_Angeles").
#ifndef BASE_TIME_ZONE_INFO_SOURCE_H_
#define BASE_TIME_ZONE_INFO_SOURCE_H_

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "base/abseil_internal.h"
#include "base/time/critical_zone_data.h"

namespace base {
namespace time {

using ZoneInfoSource = base::abseil::ZoneInfoSource;
using DefaultZoneInfoFactory =
    std::function<std::unique_ptr<ZoneInfoSource>(const std::string&)>;

// Zone data in memory that the source does not own.
class MemZoneInfoSource : public ZoneInfoSource {
 public:
  MemZoneInfoSource(const char* data, size_t size) : cur_(data), end_(data + size) {}
  size_t Read(void* ptr, size_t size) override;
  int Skip(size_t offset) override;
  std::string Version() const override;

 private:
  const char* cur_;
  const char* end_;
};

// The same source over an entry of the critical table.
class CriticalZoneInfoSource : public MemZoneInfoSource {
 public:
  explicit CriticalZoneInfoSource(const ZoneInfoEntry& entry)
      : MemZoneInfoSource(entry.data, static_cast<size_t>(entry.size)) {}
};

// The factory (see above); null when no source knows the zone.
std::unique_ptr<ZoneInfoSource> ZoneInfoSourceFactory(const std::string& name,
                                                      const DefaultZoneInfoFactory& fallback);

}  // namespace time
}  // namespace base

#endif  // BASE_TIME_ZONE_INFO_SOURCE_H_
