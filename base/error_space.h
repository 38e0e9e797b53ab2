// Error spaces: a name, a message per integer code and the canonical code
// that each code corresponds to. Two spaces exist, the canonical space
// "generic" and the POSIX errno space "util::PosixErrorSpace"; both register
// with the process-wide error-space list at load.
#ifndef BASE_ERROR_SPACE_H_
#define BASE_ERROR_SPACE_H_

#include <string>
#include <vector>

namespace util {

// Canonical codes.
enum CanonicalCode : int {
  OK = 0,
  CANCELLED = 1,
  UNKNOWN = 2,
  INVALID_ARGUMENT = 3,
  DEADLINE_EXCEEDED = 4,
  NOT_FOUND = 5,
  ALREADY_EXISTS = 6,
  PERMISSION_DENIED = 7,
  RESOURCE_EXHAUSTED = 8,
  FAILED_PRECONDITION = 9,
  ABORTED = 10,
  OUT_OF_RANGE = 11,
  UNIMPLEMENTED = 12,
  INTERNAL = 13,
  UNAVAILABLE = 14,
  DATA_LOSS = 15,
  UNAUTHENTICATED = 16,
};

// Name of a canonical code ("UNKNOWN" for any other value).
const char* CanonicalCodeName(int code);

// An error space: its name, the message of a code, the canonical code of a code.
struct ErrorSpace {
  std::string (*space_name)();
  std::string (*message)(int code);
  int (*canonical_code)(int code);
};

using ErrorSpaceGetter = const ErrorSpace* (*)();

const ErrorSpace* GenericErrorSpace();
const ErrorSpace* PosixErrorSpace();

// Appends a getter to the process-wide list; returns true.
bool RegisterErrorSpace(ErrorSpaceGetter getter);
std::vector<ErrorSpaceGetter> RegisteredErrorSpaces();

}  // namespace util

#endif  // BASE_ERROR_SPACE_H_
