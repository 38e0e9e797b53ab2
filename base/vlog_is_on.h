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

#include <cstddef>
#include <cstdint>
#include <string>

namespace base {

// Slow path: resolves the site against the module patterns when stale.
bool VLogSiteIsOn(int32_t* site, int verbosity, const char* file);

// The test every VLOG statement performs. `site` is the statement's cached
// decision word (initially 0x80000000).
bool VLogIsOn(int32_t* site, int verbosity, const char* file);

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
