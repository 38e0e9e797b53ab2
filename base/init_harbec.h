// Start-up state of the process. A start-up routine that parses the command
// line would set these bytes around its work; this library contains no such
// routine, so all three stay false. The two module initialisers
// "command_line_flags_parsing" and "command_line_flags_parsed" registered
// here check them and end the process when run out of that routine. The
// registry they are recorded in is base/harbecinit.h.
#ifndef BASE_INIT_HARBEC_H_
#define BASE_INIT_HARBEC_H_

namespace base {

struct StartupState {
  bool doing_command_line_flags_parsing;
  bool after_command_line_flags_parsing;
  bool reserved;  // kept so the state keeps its layout; never set
};

// The process's start-up state (read under its own mutex).
StartupState GetStartupState();

}  // namespace base

#endif  // BASE_INIT_HARBEC_H_
