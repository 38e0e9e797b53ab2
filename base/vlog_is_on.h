// Verbose logging control: VLOG(n) statements are switched per source
// module (the file's base name without extension and "-inl"; patterns may be
// globs with '*' and '?', and a pattern with '/' is matched against the path
// without extension). The default level is 0, so VLOG(0) is always on and
// deeper levels only in modules with a pattern entry. The first entry (newest
// first) whose pattern matches gives the level.
//
// Each VLOG statement caches its decision in a site word: bits 0..15 the low
// 16 bits of the generation it was computed at, bits 16..31 the level as a
// signed 16-bit value (-32768: no pattern matched). Every SetVLOGLevel
// advances the generation, so sites are resolved again lazily.
#ifndef BASE_VLOG_IS_ON_H_
#define BASE_VLOG_IS_ON_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace base {

// Slow path: resolves the site against the module patterns when stale.
bool VLogSiteIsOn(int32_t* site, int verbosity, const char* file);

namespace vlog_internal {
constexpr int32_t kNoMatch = -32768;           // site level: no pattern matched
extern std::atomic<int32_t> vlog_generation;  // starts at 1, +1 per SetVLOGLevel
extern const int32_t default_vlog_level;      // 0
}  // namespace vlog_internal

// The test every VLOG statement performs. `site` is the statement's cached
// decision word (initially 0x80000000); `file` its source file name. A
// disabled statement costs one load of each word and two comparisons.
inline bool VLogIsOn(int32_t* site, int verbosity, const char* file) {
  const int32_t w = __atomic_load_n(site, __ATOMIC_RELAXED);
  const int32_t g = vlog_internal::vlog_generation.load(std::memory_order_relaxed);
  if (((w ^ g) & 0xFFFF) != 0) return VLogSiteIsOn(site, verbosity, file);
  int32_t level = w >> 16;
  if (level == vlog_internal::kNoMatch) level = vlog_internal::default_vlog_level;
  if (level < verbosity) return false;
  return VLogSiteIsOn(site, verbosity, file);
}

// Sets `level` for the module pattern and returns the level that applied to
// it before. An exact entry is updated; a text already covered by an older
// glob entry (and by no exact one) returns that entry's level and adds
// nothing. Writes a raw log line when VLOG(1) is on for this module itself.
int SetVLOGLevel(const char* module_pattern, int level);

// "name=level" pairs separated by commas; empty at load.
extern std::string vmodule_setting;

// Applies each "name=level" pair of vmodule_setting (pairs without a number
// are skipped; a name runs from the previous comma to its '=').
void ParseVModuleSetting();

// '*' matches any run, '?' any one character; case-sensitive, over the
// given lengths.
bool VModuleGlobMatch(const char* pattern, size_t pattern_len, const char* text,
                      size_t text_len);

}  // namespace base

#endif  // BASE_VLOG_IS_ON_H_
