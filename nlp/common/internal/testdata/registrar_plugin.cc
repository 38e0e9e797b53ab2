// Entry point of the test-only shared library: the registered keys of the
// group "test::Plugin", joined by ','.
#include <string>
#include <vector>

#include "absl/strings/str_join.h"
#include "nlp/common/public/nlp_component_registrar.h"

extern "C" __attribute__((visibility("default"))) const char* ListPluginComponents() {
  static std::string* const listed = new std::string;
  std::vector<std::string> keys;
  nlp::ListRegisteredNLPComponents("test::Plugin", &keys);
  *listed = absl::StrJoin(keys, ",");
  return listed->c_str();
}
