/*
 * Keeps parameters and inputs in ordered maps and answers lookups with defaults given by the
 * caller.
 */
#include "nlp/tovi/components/common/mobile/fel/task-context.h"

#include "nlp/tovi/components/common/mobile/fel/task-spec-utils.h"

namespace nlp_tovi {
namespace mobile {

std::string TaskContext::GetParameter(const std::string& name,
                                      const std::string& default_value) const {
  const auto it = parameters_.find(name);
  return it == parameters_.end() ? default_value : it->second;
}

int TaskContext::GetIntParameter(const std::string& name, int default_value) const {
  // An absent parameter reads as "", which ParseInt32 refuses, so absent, empty, malformed and
  // extreme values all give default_value.
  const std::string value = GetParameter(name, "");
  int32_t parsed = 0;
  return ParseInt32(value.c_str(), &parsed) ? parsed : default_value;
}

void TaskContext::SetParameter(const std::string& name, const std::string& value) {
  parameters_[name] = value;
}

std::string TaskContext::GetInputFile(const std::string& input_name) const {
  const auto it = inputs_.find(input_name);
  return it == inputs_.end() ? std::string() : it->second;
}

void TaskContext::SetInputFile(const std::string& input_name, const std::string& file_name) {
  inputs_[input_name] = file_name;
}

}  // namespace mobile
}  // namespace nlp_tovi
