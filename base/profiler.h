// The process CPU profiler: samples the interrupted stack on every
// profiling signal into a ProfileData and writes the profile file when it
// stops (at the latest at exit).
//
// Profiling starts from the module initialiser "profiler": the file name is
// the cpu_profile setting, else the CPUPROFILE environment variable; a child
// that inherited CPUPROFILE writes to "<name>_<pid>" (the parent marks the
// variable by setting the high bit of its first byte). Set-uid/gid binaries
// refuse the variable. Nothing in this library runs the initialiser.
#ifndef BASE_PROFILER_H_
#define BASE_PROFILER_H_

#include <string>

struct ProfilerOptions {
  // Samples only threads for which filter(arg) is true (when set).
  bool (*filter_in_thread)(void* arg) = nullptr;
  void* filter_in_thread_arg = nullptr;
};

// Starts profiling into fname; false when it is already running.
bool ProfilerStartWithOptions(const char* fname, const ProfilerOptions* options);
// Stops profiling and writes the file (nothing when not running).
void ProfilerStop();

// The file name the "profiler" initialiser would use: false when profiling
// is not wanted. May mark the CPUPROFILE variable as inherited.
bool ProfileFileNameFromEnvironment(std::string* name);

#endif  // BASE_PROFILER_H_
