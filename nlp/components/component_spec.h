// ComponentSpec: one parsed component spec "type[/short_name][:options]"
// (grammar in nlp/components/component_utilities.h).
//
// The short name defaults to the type name. The option text handed to the
// component's Init (GetOptions) is rebuilt from the parsed pairs without
// the reserved keys ("client_name", "jobname", "iteration", "itinerary",
// "is_final_itinerary", "is_sequential", "service_id", "service_name",
// "service_name1".."service_name5"), which are kept aside (first occurrence
// wins); raw values are rebuilt in their raw form, so their bytes reach the
// component unchanged. An option text that is wholly double-quoted is
// opaque: its outer quotes are removed and nothing inside is interpreted.
//
// The constructor is for compiled-in specs and ends the process on a
// malformed spec; Parse is for specs read from files and reports instead.
#ifndef NLP_COMPONENTS_COMPONENT_SPEC_H_
#define NLP_COMPONENTS_COMPONENT_SPEC_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "nlp/components/component_utilities.h"

class ComponentSpec {
 public:
  explicit ComponentSpec(absl::string_view spec);

  // The parsed spec, or null with the reason in *error.
  static std::unique_ptr<ComponentSpec> Parse(absl::string_view spec, std::string* error);

  // Type name and short name of a spec text without parsing its options;
  // equal to GetName / GetShortName of the parsed spec.
  static absl::string_view TypeNameOf(absl::string_view spec);
  static absl::string_view ShortNameOf(absl::string_view spec);

  std::string GetName() const { return name_; }
  std::string GetShortName() const { return short_name_; }
  const std::string& GetOptions() const { return options_; }
  // The reserved option's value, or "" when it was not given.
  std::string GetReservedOption(const std::string& key) const;
  std::string DebugString() const;

  const std::string& full_name() const { return full_name_; }
  bool options_quoted() const { return options_quoted_; }
  const ComponentOptionPairs& option_pairs() const { return option_pairs_; }
  const std::map<std::string, std::string>& reserved_options() const {
    return reserved_options_;
  }
  int32_t iteration() const { return iteration_; }
  int32_t itinerary_first() const { return itinerary_first_; }
  int32_t itinerary_last() const { return itinerary_last_; }
  bool is_sequential() const { return is_sequential_; }
  bool is_final_itinerary() const { return is_final_itinerary_; }

 private:
  ComponentSpec() = default;
  // Fills the fields from `spec`; a null `error` makes failures fatal.
  bool Build(absl::string_view spec, std::string* error);
  bool InterpretReservedOptions(std::string* error);

  std::string name_;
  std::string short_name_;
  std::string full_name_;
  std::string options_;
  bool options_quoted_ = false;
  ComponentOptionPairs option_pairs_;
  std::map<std::string, std::string> reserved_options_;
  int32_t iteration_ = 0;
  int32_t itinerary_first_ = -1;
  int32_t itinerary_last_ = -1;
  bool is_sequential_ = false;
  bool is_final_itinerary_ = false;
  // Parallel to option_pairs_: the value came as a raw "#BINDATA#" value.
  std::vector<bool> option_is_raw_;
};

#endif  // NLP_COMPONENTS_COMPONENT_SPEC_H_
