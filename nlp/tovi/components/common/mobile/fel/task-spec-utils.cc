/*
 * Copies TaskSpec inputs and then its parameters into a TaskContext, and supplies the integer
 * parsing, splitting and log-escaping helpers used by the parser and the context.
 */
#include "nlp/tovi/components/common/mobile/fel/task-spec-utils.h"

#include <cerrno>
#include <cstdlib>

#include "base/log_escape.h"
#include "base/logging.h"

namespace nlp_tovi {
namespace mobile {

bool FillTaskContext(TaskContext* context, const TaskSpec& spec) {
  if (context == nullptr) return false;
  for (const TaskInput& input : spec.input()) {
    // An input with no parts is skipped and never enters the context.
    if (input.part_size() == 0) continue;
    if (input.part_size() > 1) {
      LOG(ERROR) << "Unsupported: TaskInput " << TextForLog(input.name()) << " has " << input.part_size()
                 << " > 1 files";
      return false;
    }
    context->SetInputFile(input.name(), input.part(0).file_name());
  }
  // Parameters are copied only after every input has passed, and SetParameter replaces, so the
  // last duplicate wins.
  for (const TaskSpec::Parameter& parameter : spec.parameter()) {
    context->SetParameter(parameter.name(), parameter.value());
  }
  return true;
}

namespace {
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
}  // namespace

bool ParseInt32(const char* text, int32_t* value) {
  if (text == nullptr) return false;
  char* end = nullptr;
  errno = 0;
  // Base 0 reads hexadecimal after 0x, octal after a leading 0, and decimal otherwise.
  const long parsed = std::strtol(text, &end, 0);  // NOLINT(runtime/int)
  // strtol clamps to the long range; clamp again to int32 the way a 32-bit
  // strtol does, so that overflow lands on the two refused values.
  int32_t result;
  // Where long is 64 bits, 99999999999 fits in long; this clamp turns it into INT32_MAX, so the
  // next check refuses it.
  if (parsed > INT32_MAX) {
    result = INT32_MAX;
  } else if (parsed < INT32_MIN) {
    result = INT32_MIN;
  } else {
    result = static_cast<int32_t>(parsed);
  }
  if (result == INT32_MAX || result == INT32_MIN) return false;
  *value = result;
  // If no digit was read, as in "" or "-", the call fails.
  if (end == text) return false;
  // Only white space may follow the number: "12x" and "1.5" fail, while " 42 \n" passes.
  for (const char* p = end; *p != '\0'; ++p) {
    if (!IsBlank(*p)) return false;
  }
  return true;
}

// "a;;b;" gives a, empty, b, empty: there is always one more piece than there are delimiters.
std::vector<absl::string_view> SplitByChar(absl::string_view text, char delimiter) {
  std::vector<absl::string_view> pieces;
  if (text.empty()) return pieces;
  size_t start = 0;
  while (true) {
    const size_t found = text.find(delimiter, start);
    if (found == absl::string_view::npos) {
      pieces.push_back(text.substr(start));
      return pieces;
    }
    pieces.push_back(text.substr(start, found - start));
    start = found + 1;
  }
}

std::string TextForLog(absl::string_view text, bool keep_tail) {
  // With keep_tail the start is cut off, which keeps the part next to the cursor in parser errors.
  if (keep_tail && text.size() > base::kMaxLoggedBytes) {
    text = text.substr(text.size() - base::kMaxLoggedBytes);
  }
  return base::EscapeForLog(text);
}

}  // namespace mobile
}  // namespace nlp_tovi
