#include "base/time/zone_info_source.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "absl/base/call_once.h"
#include "base/abseil_internal.h"
#include "absl/strings/match.h"

// Optional provider of embedded zone data: a table sorted by name, its size
// and its version. Nothing in this library links one.
extern "C" const ZoneInfoEntry* EmbeddedZoneInfoTable() __attribute__((weak));
extern "C" int EmbeddedZoneInfoTableSize() __attribute__((weak));
extern "C" const char* EmbeddedZoneInfoVersion() __attribute__((weak));

namespace base {
namespace time {
namespace {

// The entry named `name` in a table sorted by strcmp of the names, or null.
const ZoneInfoEntry* FindZone(const ZoneInfoEntry* table, int count, const std::string& name) {
  if (count <= 0) return nullptr;
  const ZoneInfoEntry* end = table + count;
  const ZoneInfoEntry* entry =
      std::lower_bound(table, end, name, [](const ZoneInfoEntry& e, const std::string& n) {
        return strcmp(e.name, n.c_str()) < 0;
      });
  return entry != end && name == entry->name ? entry : nullptr;
}

std::string WithoutPrefix(const std::string& name, const char* prefix) {
  return absl::StartsWith(name, prefix) ? name.substr(strlen(prefix)) : name;
}

}  // namespace

size_t MemZoneInfoSource::Read(void* ptr, size_t size) {
  const size_t remaining = static_cast<size_t>(end_ - cur_);
  if (size > remaining) size = remaining;
  memcpy(ptr, cur_, size);
  cur_ += size;
  return size;
}

int MemZoneInfoSource::Skip(size_t offset) {
  const size_t remaining = static_cast<size_t>(end_ - cur_);
  cur_ += offset < remaining ? offset : remaining;
  return 0;
}

std::string MemZoneInfoSource::Version() const {
  if (EmbeddedZoneInfoVersion != nullptr) {
    const char* version = EmbeddedZoneInfoVersion();
    if (version != nullptr) return version;
  }
  return std::string();
}

std::unique_ptr<ZoneInfoSource> ZoneInfoSourceFactory(const std::string& requested,
                                                      const DefaultZoneInfoFactory& fallback) {
  const std::string name = requested == "Etc/Unknown" ? "Etc/GMT" : requested;
  if (EmbeddedZoneInfoTable != nullptr && EmbeddedZoneInfoTableSize != nullptr) {
    static absl::once_flag logged;
    absl::call_once(logged, [] { ABSL_RAW_LOG(INFO, "Using embedded zoneinfo data"); });
    const ZoneInfoEntry* entry = FindZone(EmbeddedZoneInfoTable(), EmbeddedZoneInfoTableSize(),
                                          WithoutPrefix(name, "mem:"));
    if (entry != nullptr) {
      return std::make_unique<MemZoneInfoSource>(entry->data, static_cast<size_t>(entry->size));
    }
  }
  if (!fallback) abort();
  if (std::unique_ptr<ZoneInfoSource> source = fallback(name)) return source;
  const ZoneInfoEntry* entry =
      FindZone(kCriticalZoneInfo, kCriticalZoneInfoCount, WithoutPrefix(name, "crit:"));
  if (entry != nullptr) {
    ABSL_RAW_LOG(WARNING, "Falling back to critical %s zoneinfo data", entry->name);
    return std::make_unique<CriticalZoneInfoSource>(*entry);
  }
  return nullptr;
}

}  // namespace time
}  // namespace base

// Abseil's zone loader asks this factory for every zone it loads. The
// variable is Abseil's documented extension point, which is why it is the
// one definition of ours inside Abseil's namespace.
namespace absl {
ABSL_NAMESPACE_BEGIN
namespace time_internal {
namespace cctz_extension {

ZoneInfoSourceFactory zone_info_source_factory = base::time::ZoneInfoSourceFactory;

}  // namespace cctz_extension
}  // namespace time_internal
ABSL_NAMESPACE_END
}  // namespace absl
