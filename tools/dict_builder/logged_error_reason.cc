#include "tools/dict_builder/logged_error_reason.h"

#include "absl/strings/ascii.h"
#include "absl/strings/string_view.h"
#include "base/log_escape.h"

namespace translating::dict_builder {

std::string LoggedErrorReason::Reason(const std::string& fallback) const {
  constexpr int kErrorPriority = 6;
  constexpr size_t kMaxReasonBytes = 300;
  // The first error is the cause; later ones report what it prevented.
  for (const platform::AndroidLogLine& line : capture_.lines()) {
    if (line.priority < kErrorPriority) continue;
    absl::string_view text = absl::StripAsciiWhitespace(line.text);
    // "file.cc:LINE text": the origin is for developers.
    const size_t space = text.find(' ');
    if (space != absl::string_view::npos && text.substr(0, space).find(':') != text.npos) {
      text.remove_prefix(space + 1);
    }
    if (!text.empty()) return base::EscapeForLog(text.substr(0, kMaxReasonBytes));
  }
  return fallback;
}

}  // namespace translating::dict_builder
