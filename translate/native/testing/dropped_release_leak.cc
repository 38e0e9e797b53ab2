// The negative control of protobuf_growth_leaks.supp: drops the string a
// release_*() accessor of one of our messages hands over, once set by its
// setter and once made by the message's copy constructor. Run under
// LeakSanitizer with the sweep's suppressions, both must still be reported
// (testing/expect_leak_report.sh checks the report names both functions).
#include <string>

#include "translating/offline/service.pb.h"

namespace {

using translating::offline::service::DictSpec;

// Kept from inlining and from the stack so that nothing keeps the block
// reachable.
__attribute__((noinline)) void DropReleasedString() {
  DictSpec spec;
  spec.set_dictionary_dir(std::string(64, 'd'));
  std::string *released = spec.release_dictionary_dir();
  released = nullptr;
  (void)released;
}

// The string here is the copy the message's copy constructor made.
__attribute__((noinline)) void DropStringOfCopiedMessage() {
  DictSpec spec;
  spec.set_cache_dir(std::string(64, 'c'));
  DictSpec copy(spec);
  std::string *released = copy.release_cache_dir();
  released = nullptr;
  (void)released;
}

} // namespace

int main() {
  DropReleasedString();
  DropStringOfCopiedMessage();
  return 0;
}
