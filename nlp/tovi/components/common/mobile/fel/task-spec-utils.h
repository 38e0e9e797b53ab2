// Copying a TaskSpec into a TaskContext, and two small text routines used
// across the framework.
#ifndef NLP_TOVI_COMPONENTS_COMMON_MOBILE_FEL_TASK_SPEC_UTILS_H_
#define NLP_TOVI_COMPONENTS_COMMON_MOBILE_FEL_TASK_SPEC_UTILS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "nlp/tovi/components/common/mobile/fel/task-context.h"
#include "nlp/tovi/components/common/mobile/task_spec.pb.h"

namespace nlp_tovi {
namespace mobile {

// Copies every one-part input (input name -> its file name; inputs without
// parts are skipped) and then every parameter, in order (a later one with the
// same name wins). An input with several parts logs ERROR and returns false at
// once, leaving the inputs set so far. A null context gives false.
bool FillTaskContext(TaskContext* context, const TaskSpec& spec);

// Reads a signed integer with automatic base (0x/0X hexadecimal, leading 0
// octal, else decimal) after optional white space and sign. True when a digit
// was read, only white space follows, and the result is neither INT32_MAX nor
// INT32_MIN (those also mean overflow, so they are refused). The result is
// stored whenever a number was read. Never logs.
bool ParseInt32(const char* text, int32_t* value);

// The pieces of `text` between the delimiters, empty pieces kept; an empty
// text gives no pieces. The views point into `text`.
std::vector<absl::string_view> SplitByChar(absl::string_view text, char delimiter);

// Text from a model or a caller as it goes into a log line: base::EscapeForLog
// of the text (or, with `keep_tail`, of its last base::kMaxLoggedBytes bytes).
std::string TextForLog(absl::string_view text, bool keep_tail = false);

}  // namespace mobile
}  // namespace nlp_tovi

#endif  // NLP_TOVI_COMPONENTS_COMMON_MOBILE_FEL_TASK_SPEC_UTILS_H_
