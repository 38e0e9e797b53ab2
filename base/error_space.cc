/*
 * Defines two error spaces, one for canonical codes and one for POSIX errno values, and a
 * process-wide list of space getters. Each space is a constant table of three function pointers.
 * Registration runs from the initialisers of two namespace-scope constants, so the list and its
 * mutex must work before main: the mutex is constant-initialised and the list is a function-local
 * static built on first use. Readers get a copy of the list taken under the same mutex. Messages
 * and canonical codes accept any int, and values outside the known range become a decimal text or
 * UNKNOWN.
 */
#include "base/error_space.h"

#include <cstdio>

#include "absl/base/const_init.h"
#include "absl/strings/ascii.h"
#include "absl/synchronization/mutex.h"
#include "base/logging.h"

namespace util {
namespace {

ABSL_CONST_INIT absl::Mutex error_spaces_mutex(absl::kConstInit);

std::vector<ErrorSpaceGetter>& ErrorSpaceList() {
  // Allocated on the first call and never freed, so it exists whenever a load-time registration
  // runs and stays valid through shutdown.
  static auto* list = new std::vector<ErrorSpaceGetter>();
  return *list;
}

// Accepts 0 through 16 and also 20; only GenericMessage consults it, so 20 gets a named message
// while GenericCanonicalCode still maps 20 to UNKNOWN.
bool IsValidGenericCode(int code) {
  return (code >= 0 && code <= 16) || code == 20;
}

std::string GenericName() { return "generic"; }

std::string GenericMessage(int code) {
  // OK keeps its upper-case spelling; other valid codes give the lower-cased canonical name, so 1
  // gives "cancelled" and 20 gives "unknown" because CanonicalCodeName returns "UNKNOWN" above 16;
  // any other code prints as a decimal, so 17 gives "17".
  if (code == 0) return "OK";
  if (IsValidGenericCode(code)) return absl::AsciiStrToLower(CanonicalCodeName(code));
  // Sixteen bytes hold any 32-bit int in decimal, with its sign and the terminator.
  char text[16];
  snprintf(text, sizeof(text), "%d", code);
  return text;
}

int GenericCanonicalCode(int code) {
  // The unsigned cast turns negatives into huge values, so one comparison sends both -1 and 17 to
  // UNKNOWN.
  return static_cast<unsigned>(code) <= 16u ? code : UNKNOWN;
}

// Canonical code of every errno value 0..126 (Linux numbering).
constexpr unsigned char kErrnoToCanonical[127] = {
    /*0*/ OK, PERMISSION_DENIED, NOT_FOUND, NOT_FOUND, UNAVAILABLE,
    /*5*/ UNKNOWN, NOT_FOUND, INVALID_ARGUMENT, UNKNOWN, FAILED_PRECONDITION,
    /*10*/ FAILED_PRECONDITION, UNAVAILABLE, RESOURCE_EXHAUSTED, PERMISSION_DENIED,
    INVALID_ARGUMENT,
    /*15*/ FAILED_PRECONDITION, FAILED_PRECONDITION, ALREADY_EXISTS, UNIMPLEMENTED, NOT_FOUND,
    /*20*/ FAILED_PRECONDITION, FAILED_PRECONDITION, INVALID_ARGUMENT, RESOURCE_EXHAUSTED,
    RESOURCE_EXHAUSTED,
    /*25*/ INVALID_ARGUMENT, FAILED_PRECONDITION, OUT_OF_RANGE, RESOURCE_EXHAUSTED,
    INVALID_ARGUMENT,
    /*30*/ PERMISSION_DENIED, RESOURCE_EXHAUSTED, FAILED_PRECONDITION, INVALID_ARGUMENT,
    OUT_OF_RANGE,
    /*35*/ ABORTED, INVALID_ARGUMENT, UNAVAILABLE, UNIMPLEMENTED, FAILED_PRECONDITION,
    /*40*/ UNKNOWN, UNKNOWN, UNKNOWN, UNKNOWN, OUT_OF_RANGE,
    /*45*/ UNKNOWN, UNKNOWN, UNKNOWN, UNKNOWN, FAILED_PRECONDITION,
    /*50*/ UNKNOWN, UNKNOWN, UNKNOWN, UNKNOWN, UNKNOWN,
    /*55*/ UNKNOWN, UNKNOWN, UNKNOWN, UNKNOWN, UNKNOWN,
    /*60*/ INVALID_ARGUMENT, RESOURCE_EXHAUSTED, DEADLINE_EXCEEDED, RESOURCE_EXHAUSTED,
    UNAVAILABLE,
    /*65*/ UNIMPLEMENTED, UNKNOWN, UNAVAILABLE, UNKNOWN, UNKNOWN,
    /*70*/ UNAVAILABLE, UNKNOWN, UNKNOWN, UNKNOWN, UNKNOWN,
    /*75*/ OUT_OF_RANGE, ALREADY_EXISTS, FAILED_PRECONDITION, UNKNOWN, UNKNOWN,
    /*80*/ UNKNOWN, UNKNOWN, UNKNOWN, UNKNOWN, INVALID_ARGUMENT,
    /*85*/ UNKNOWN, UNKNOWN, RESOURCE_EXHAUSTED, INVALID_ARGUMENT, INVALID_ARGUMENT,
    /*90*/ UNKNOWN, INVALID_ARGUMENT, INVALID_ARGUMENT, UNIMPLEMENTED, UNIMPLEMENTED,
    /*95*/ UNIMPLEMENTED, UNIMPLEMENTED, UNIMPLEMENTED, FAILED_PRECONDITION, ALREADY_EXISTS,
    /*100*/ UNAVAILABLE, UNAVAILABLE, UNAVAILABLE, UNAVAILABLE, UNAVAILABLE,
    /*105*/ RESOURCE_EXHAUSTED, FAILED_PRECONDITION, FAILED_PRECONDITION,
    FAILED_PRECONDITION, UNKNOWN,
    /*110*/ DEADLINE_EXCEEDED, UNAVAILABLE, UNAVAILABLE, UNAVAILABLE, ALREADY_EXISTS,
    /*115*/ UNKNOWN, ABORTED, UNKNOWN, UNKNOWN, UNKNOWN,
    /*120*/ FAILED_PRECONDITION, UNKNOWN, RESOURCE_EXHAUSTED, NOT_FOUND, UNKNOWN,
    /*125*/ CANCELLED, PERMISSION_DENIED,
};

std::string PosixName() { return "util::PosixErrorSpace"; }

std::string PosixMessage(int code) { return base::logging_internal::ErrnoText(code); }

int PosixCanonicalCode(int code) {
  // The same unsigned bounds check keeps the index inside the 127-entry table, so 127 and -1 both
  // become UNKNOWN.
  return static_cast<unsigned>(code) <= 126u ? static_cast<int>(kErrnoToCanonical[code]) : static_cast<int>(UNKNOWN);
}

// Plain aggregates of function pointers are constant-initialised, so the getters return usable
// spaces even while other load-time initialisers run.
const ErrorSpace generic_space = {GenericName, GenericMessage, GenericCanonicalCode};
const ErrorSpace posix_space = {PosixName, PosixMessage, PosixCanonicalCode};

// Each space registers itself once at load, generic first.
const bool generic_registered = RegisterErrorSpace(GenericErrorSpace);
const bool posix_registered = RegisterErrorSpace(PosixErrorSpace);

}  // namespace

const char* CanonicalCodeName(int code) {
  static const char* const kNames[] = {
      "OK",        "CANCELLED",     "UNKNOWN",         "INVALID_ARGUMENT",
      "DEADLINE_EXCEEDED", "NOT_FOUND", "ALREADY_EXISTS", "PERMISSION_DENIED",
      "RESOURCE_EXHAUSTED", "FAILED_PRECONDITION", "ABORTED", "OUT_OF_RANGE",
      "UNIMPLEMENTED", "INTERNAL", "UNAVAILABLE", "DATA_LOSS", "UNAUTHENTICATED"};
  // kNames holds the 17 names in enum order, so the code is the index once the unsigned check has
  // ruled out negatives and values above 16.
  return static_cast<unsigned>(code) <= 16u ? kNames[code] : "UNKNOWN";
}

const ErrorSpace* GenericErrorSpace() { return &generic_space; }
const ErrorSpace* PosixErrorSpace() { return &posix_space; }

// Nothing checks for duplicates, so a getter registered twice is listed twice. The constant true
// return lets a namespace-scope bool make the call at load.
bool RegisterErrorSpace(ErrorSpaceGetter getter) {
  absl::MutexLock lock(&error_spaces_mutex);
  ErrorSpaceList().push_back(getter);
  return true;
}

std::vector<ErrorSpaceGetter> RegisteredErrorSpaces() {
  absl::MutexLock lock(&error_spaces_mutex);
  // Returns a copy made under the mutex, so callers can iterate over it while other spaces
  // register.
  return ErrorSpaceList();
}

}  // namespace util
