// A model's settings in memory: inputs (input name -> file name or data-store
// key) and parameters (name -> value text), both ordered by name. Filled from
// a TaskSpec (task-spec-utils.h) or by copying; read by components, feature
// functions and extractors. Missing entries are not errors: the accessors
// return their defaults.
#ifndef NLP_TOVI_COMPONENTS_COMMON_MOBILE_FEL_TASK_CONTEXT_H_
#define NLP_TOVI_COMPONENTS_COMMON_MOBILE_FEL_TASK_CONTEXT_H_

#include <map>
#include <string>

namespace nlp_tovi {
namespace mobile {

class TaskContext {
 public:
  // The parameter's value (possibly empty), or `default_value` when absent.
  std::string GetParameter(const std::string& name, const std::string& default_value) const;

  // ParseInt32 of the value (absent counts as empty); `default_value` when
  // that fails. Logs nothing.
  int GetIntParameter(const std::string& name, int default_value) const;

  // Inserts or replaces.
  void SetParameter(const std::string& name, const std::string& value);

  // The input's file name, or the empty string.
  std::string GetInputFile(const std::string& input_name) const;
  void SetInputFile(const std::string& input_name, const std::string& file_name);

  const std::map<std::string, std::string>& parameters() const { return parameters_; }
  const std::map<std::string, std::string>& inputs() const { return inputs_; }

  bool operator==(const TaskContext& other) const {
    return inputs_ == other.inputs_ && parameters_ == other.parameters_;
  }

 private:
  std::map<std::string, std::string> inputs_;
  std::map<std::string, std::string> parameters_;
};

}  // namespace mobile
}  // namespace nlp_tovi

#endif  // NLP_TOVI_COMPONENTS_COMMON_MOBILE_FEL_TASK_CONTEXT_H_
