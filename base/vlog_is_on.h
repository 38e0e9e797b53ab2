// Verbose logging control: VLOG(n) statements are switched per source
// module (the file's base name without extension and "-inl"; patterns may be
// globs with '*' and '?', and a pattern with '/' is matched against the path
// without extension). The default level is 0.
#ifndef BASE_VLOG_IS_ON_H_
#define BASE_VLOG_IS_ON_H_

#include <cstddef>
#include <cstdint>

namespace base {

// Slow path: resolves the site against the module patterns when stale.
bool VLogSiteIsOn(int32_t* site, int verbosity, const char* file);

// The test every VLOG statement performs. `site` is the statement's cached
// decision word (initially 0x80000000).
bool VLogIsOn(int32_t* site, int verbosity, const char* file);

// Sets `level` for the module pattern; returns the level that applied to it
// before.
int SetVLOGLevel(const char* module_pattern, int level);

// Applies each "name=level" pair of the process-wide vmodule setting.
void ParseVModuleSetting();

bool VModuleGlobMatch(const char* pattern, size_t pattern_len, const char* text,
                      size_t text_len);

}  // namespace base

#endif  // BASE_VLOG_IS_ON_H_
