/*
 * Turns one spec text into its names, the option text handed to the component, the reserved
 * options and the values read from them. The constructor and Parse both go through Build; the
 * constructor passes a null error, so any failure below ends the process. Build cuts the names
 * from the text before the first ':'. It then either keeps a wholly quoted option text as it is,
 * or splits the text into pairs, moves the reserved keys into a map and rebuilds the option text
 * from the rest. InterpretReservedOptions reads its values from that map, so it must run after the
 * split.
 */
#include "nlp/components/component_spec.h"

#include <utility>

#include "absl/strings/numbers.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_split.h"
#include "base/log_escape.h"
#include "base/logging.h"
#include "util/hash/string_helpers.h"

namespace {

constexpr const char* kReservedKeys[] = {
    "client_name",   "jobname",       "iteration",     "itinerary",     "is_final_itinerary",
    "is_sequential", "service_id",    "service_name",  "service_name1", "service_name2",
    "service_name3", "service_name4", "service_name5"};

bool IsReservedKey(absl::string_view key) {
  for (const char* reserved : kReservedKeys) {
    if (key == reserved) return true;
  }
  return false;
}

// Everything before the first ':', or the whole spec when there is none; in "T:x/y" the slash
// belongs to the options and cuts no short name.
absl::string_view TypePartOf(absl::string_view spec) {
  return spec.substr(0, spec.find(':'));
}

}  // namespace

ComponentSpec::ComponentSpec(absl::string_view spec) { Build(spec, nullptr); }

std::unique_ptr<ComponentSpec> ComponentSpec::Parse(absl::string_view spec, std::string* error) {
  CHECK(error != nullptr);
  std::unique_ptr<ComponentSpec> parsed(new ComponentSpec);
  if (!parsed->Build(spec, error)) return nullptr;
  return parsed;
}

absl::string_view ComponentSpec::TypeNameOf(absl::string_view spec) {
  const absl::string_view type_part = TypePartOf(spec);
  return type_part.substr(0, type_part.find('/'));
}

// A missing or trailing slash gives the type name back ("PreprocB2A/" gives "PreprocB2A");
// otherwise everything after the first slash is taken, so "T/a/b" gives "a/b".
absl::string_view ComponentSpec::ShortNameOf(absl::string_view spec) {
  const absl::string_view type_part = TypePartOf(spec);
  const size_t slash = type_part.find('/');
  if (slash == absl::string_view::npos || slash + 1 == type_part.size()) {
    return type_part.substr(0, slash);
  }
  return type_part.substr(slash + 1);
}

bool ComponentSpec::Build(absl::string_view spec, std::string* error) {
  const size_t colon = spec.find(':');
  const absl::string_view option_text =
      colon == absl::string_view::npos ? absl::string_view() : spec.substr(colon + 1);
  name_ = std::string(TypeNameOf(spec));
  short_name_ = std::string(ShortNameOf(spec));
  // Stays empty when both names are, as for "" or ":k=v"; "/s" still gives "/s".
  if (!name_.empty() || !short_name_.empty()) full_name_ = absl::StrCat(name_, "/", short_name_);

  // Needs at least three bytes, so a bare pair of quotes is not opaque and goes to the pair split.
  // Every leading and trailing quote is stripped, not only one. The reserved map stays empty here,
  // so the interpretation only keeps the defaults.
  if (option_text.size() >= 3 && option_text.front() == '"' && option_text.back() == '"') {
    absl::string_view opaque = option_text;
    while (!opaque.empty() && opaque.back() == '"') opaque.remove_suffix(1);
    while (!opaque.empty() && opaque.front() == '"') opaque.remove_prefix(1);
    options_ = std::string(opaque);
    options_quoted_ = true;
    return InterpretReservedOptions(error);
  }

  // The split puts the raw-value pairs first, so the first raw_pairs flags are the raw ones. With
  // a null error the internal split ends the process on a malformed text.
  int raw_pairs = 0;
  if (!component_options_internal::SplitKeyValuePairs(option_text, ':', &option_pairs_, error,
                                                      &raw_pairs)) {
    return false;
  }
  option_is_raw_.assign(option_pairs_.size(), false);
  for (int i = 0; i < raw_pairs; ++i) option_is_raw_[i] = true;

  // One pass moves the reserved keys out (the first of a repeated key wins)
  // and keeps the other pairs in order.
  ComponentOptionPairs kept;
  std::vector<bool> kept_raw;
  for (size_t i = 0; i < option_pairs_.size(); ++i) {
    if (IsReservedKey(option_pairs_[i].first)) {
      // std::map::emplace keeps an existing key, so later duplicates are dropped; because raw
      // pairs come first, a raw reserved value beats an earlier plain one.
      reserved_options_.emplace(std::move(option_pairs_[i].first),
                                std::move(option_pairs_[i].second));
    } else {
      kept.push_back(std::move(option_pairs_[i]));
      kept_raw.push_back(option_is_raw_[i]);
    }
  }
  option_pairs_ = std::move(kept);
  option_is_raw_ = std::move(kept_raw);

  // Raw values are written back length-prefixed, so the component reparses the same bytes. An
  // empty plain value becomes a bare key: "activate_languages=" gives "activate_languages". Other
  // values are requoted: a"b becomes k="a""b".
  options_.clear();
  for (size_t i = 0; i < option_pairs_.size(); ++i) {
    const auto& [key, value] = option_pairs_[i];
    if (i > 0) options_.push_back(':');
    options_.append(key);
    if (option_is_raw_[i]) {
      AppendRawOptionValue(value, &options_);
    } else if (!value.empty()) {
      absl::StrAppend(&options_, "=", QuoteOptionValue(value));
    }
  }
  return InterpretReservedOptions(error);
}

bool ComponentSpec::InterpretReservedOptions(std::string* error) {
  auto it = reserved_options_.find("iteration");
  // An empty value leaves iteration_ at 0. SimpleAtoi accepts surrounding whitespace (" -7 " gives
  // -7) and fails beyond int32, e.g. on 99999999999.
  if (it != reserved_options_.end() && !it->second.empty()) {
    const std::string& s = it->second;
    if (!absl::SimpleAtoi(s, &iteration_)) {
      std::string message =
          absl::StrCat("Could not parse iteration '", base::EscapeForLog(s), "' in spec ",
                       base::EscapeForLog(DebugString()));
      // The fatal message does not return, so the store into *error below runs only in the
      // reporting form.
      if (error == nullptr) {
        // A fixed failure text: it names a function this tree does not have.
        ::base::logging_internal::LogMessageFatal(__FILE__, __LINE__)
                .AppendCheckFailure("strings::safe_strto32(s, &iteration_)")
            << message;
      }
      *error = std::move(message);
      return false;
    }
  }
  it = reserved_options_.find("itinerary");
  if (it != reserved_options_.end()) {
    int32_t index = 0;
    // Pieces count from 0, empty ones included, and a piece matches by type, short or full name.
    // For T/s, "a:s:T:s" matches at 1, 2 and 3, which gives first 1 and last 3. The value needs
    // quotes in the spec, or its ':' would split it into separate pairs.
    for (absl::string_view piece : absl::StrSplit(it->second, ':')) {
      if (piece == name_ || piece == short_name_ || piece == full_name_) {
        if (itinerary_first_ < 0) itinerary_first_ = index;
        itinerary_last_ = index;
      }
      ++index;
    }
  }
  it = reserved_options_.find("is_final_itinerary");
  // ParseLeadingBoolValue gets true as its second argument. The tests expect a bare key and words
  // such as "maybe" to read as true, and "no", "FALSE" or "0" to read as false.
  if (it != reserved_options_.end()) is_final_itinerary_ = ParseLeadingBoolValue(it->second, true);
  it = reserved_options_.find("is_sequential");
  if (it != reserved_options_.end()) is_sequential_ = ParseLeadingBoolValue(it->second, true);
  return true;
}

// A key given with an empty value also yields "", so here it looks like an absent key.
std::string ComponentSpec::GetReservedOption(const std::string& key) const {
  auto it = reserved_options_.find(key);
  return it == reserved_options_.end() ? std::string() : it->second;
}

// Lists the kept pairs, then the reserved ones in key order, each value through QuoteOptionValue;
// raw values therefore appear quoted, not length-prefixed. An opaque text is wrapped in a single
// pair of quotes, however many were stripped.
std::string ComponentSpec::DebugString() const {
  std::string text = full_name_;
  auto append_pair = [&text](const std::string& key, const std::string& value) {
    absl::StrAppend(&text, ":", key);
    if (!value.empty()) absl::StrAppend(&text, "=", QuoteOptionValue(value));
  };
  for (const auto& [key, value] : option_pairs_) append_pair(key, value);
  for (const auto& [key, value] : reserved_options_) append_pair(key, value);
  if (options_quoted_ && !options_.empty()) absl::StrAppend(&text, ":\"", options_, "\"");
  return text;
}
