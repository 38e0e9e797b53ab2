// Probe: inside the JNI library the universal preprocessor builds, every
// component type registered under its group is one of the fifteen known
// types, all of them but the segment component are registered, and each
// built-in spec of a registered type got its component.
#include <set>
#include <string>
#include <vector>

#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "nlp/common/public/nlp_component_registrar.h"
#include "nlp/components/component_spec.h"
#include "nlp/preproc/upp2/universal_preprocessor2.h"
#include "translate/native/testing/registration_probe.h"

namespace {

// Registered keys take the form group::type, built here by joining this group with a type name.
constexpr char kGroup[] = "nlp::universal_preprocessor::UniversalPreprocComponent";

constexpr const char* kKnownTypes[] = {
    "UniversalPreprocAmpersand",      "UniversalPreprocContractions",
    "UniversalPreprocDates",          "UniversalPreprocEmoticons",
    "UniversalPreprocFinalPunct",     "UniversalPreprocIdentity",
    "UniversalPreprocLeftOpenings",   "UniversalPreprocNumbers",
    "UniversalPreprocPunctSequence",  "UniversalPreprocRightClosings",
    "UniversalPreprocSymbolSeparator", "UniversalPreprocTags",
    "UniversalPreprocUnits",          "UniversalPreprocUPP1HyphenSplitter",
    "UniversalPreprocSegment",
};

// Collects every problem before failing. It reports registered types outside kKnownTypes and known
// types, other than the segment component, that are missing. It also reports built-in specs of
// registered types for which the singleton has no component under the spec's short name.
bool UniversalPreprocessorBuilt(std::string* error) {
  using nlp::universal_preprocessor::UniversalPreprocessor2;
  std::set<std::string> known;
  for (const char* type : kKnownTypes) known.insert(absl::StrCat(kGroup, "::", type));
  std::vector<std::string> registered;
  nlp::ListRegisteredNLPComponents(kGroup, &registered);
  std::vector<std::string> problems;
  for (const std::string& key : registered) {
    if (known.count(key) == 0) problems.push_back(absl::StrCat("unknown type ", key));
  }
  // A set of the registered keys turns the membership checks below into direct lookups.
  const std::set<std::string> registered_set(registered.begin(), registered.end());
  // The segment component comes with the word segmentation module.
  for (const char* type : kKnownTypes) {
    const std::string key = absl::StrCat(kGroup, "::", type);
    // The segment component is the only known type allowed to be absent.
    if (key != absl::StrCat(kGroup, "::UniversalPreprocSegment") && registered_set.count(key) == 0) {
      problems.push_back(absl::StrCat("not registered: ", type));
    }
  }
  const UniversalPreprocessor2* upp = UniversalPreprocessor2::GetSingleton();
  // A missing singleton fails at once with its own message, and the problems already found are not
  // reported.
  if (upp == nullptr) {
    *error = "no universal preprocessor";
    return false;
  }
  for (absl::string_view spec : absl::StrSplit(UniversalPreprocessor2::BuiltInComponentSpecs(),
                                               ',', absl::SkipEmpty())) {
    const std::string key = absl::StrCat(kGroup, "::", ComponentSpec::TypeNameOf(spec));
    // Specs whose type is not registered are skipped, so only registered types must have built a
    // component.
    if (registered_set.count(key) != 0 && !upp->HasComponent(ComponentSpec::ShortNameOf(spec))) {
      problems.push_back(absl::StrCat("no component for ", spec));
    }
  }
  if (!problems.empty()) {
    *error = absl::StrJoin(problems, "; ");
    return false;
  }
  return true;
}

}  // namespace

// Registers the check under the name universal_preprocessor.
LV_REGISTRATION_PROBE(universal_preprocessor, UniversalPreprocessorBuilt);
