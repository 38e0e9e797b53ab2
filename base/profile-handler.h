// ProfileHandler: turns the profiling interval timer's signal (SIGPROF, or
// SIGALRM with CPUPROFILE_REALTIME) into calls of registered callbacks.
//
// The frequency comes from CPUPROFILE_FREQUENCY (else FREQUENCY): a whole
// positive number, at most 4000; anything else gives 100. Signals and
// timers are touched only when the signal policy allows the "profiling"
// use, which it does not in this library. The signal handler only tries its
// lock and calls the callbacks (async-signal-safe).
#ifndef BASE_PROFILE_HANDLER_H_
#define BASE_PROFILE_HANDLER_H_

#include <signal.h>

#include <cstdint>

using ProfileHandlerCallback = void (*)(int signal, siginfo_t* info, void* context, void* arg);

struct ProfileHandlerToken;

struct ProfileHandlerState {
  int32_t frequency;
  int32_t callback_count;
  int64_t interrupts;
  bool allowed;
};

// Makes the calling thread's timer run (timer sharing: see the .cc).
void RegisterProfilingThread();
ProfileHandlerToken* AddProfilingCallback(ProfileHandlerCallback callback, void* arg);
void RemoveProfilingCallback(ProfileHandlerToken* token);
void ReadProfileHandlerState(ProfileHandlerState* state);

// The frequency an environment value gives (null: unset).
int32_t ProfilingFrequencyFromValue(const char* value);

#endif  // BASE_PROFILE_HANDLER_H_
