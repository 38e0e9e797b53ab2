/*
 * Replaces British spellings in English token streams with American ones, or labels tokens with
 * the American form, depending on the mode chosen at Init. Init sets the mode and points
 * british_to_american_ at a table that Spellings parses once per process and then shares across
 * instances. Lookup, used by both Tokenize and Annotate, returns null until that pointer is set.
 * Each token's output text is looked up lower-cased, and AdjustCase recases the stored lower-case
 * result to match the token.
 */
#include "nlp/preproc/internal/preproc_b2a.h"

#include <cstdint>
#include <memory>

#include "absl/strings/ascii.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_split.h"
#include "base/logging.h"
#include "i18n/utf8/letter.h"
#include "nlp/components/component_utilities.h"
#include "nlp/preproc/internal/british_to_american_spellings.h"
#include "util/gtl/map_util.h"

namespace nlp {
namespace {

// Compared with ExtendedPreprocOptions::language; requests in any other language pass through
// Tokenize and Annotate untouched.
constexpr int32_t kEnglish = 0;

// The American form in the case pattern of the British token.
std::string AdjustCase(const std::string& american, const std::string& token_text) {
  std::string result = american;
  // Only FIRST_UPPER and ALL_UPPER change the result; any other pattern keeps the stored
  // lower-case form, e.g. "CoLoUr" gives "color".
  switch (
      GetCapitalizationFromUTF8String(token_text.data(), static_cast<int32_t>(token_text.size()))) {
    case FIRST_UPPER:
      UppercaseFirstLetter(&result);
      break;
    case ALL_UPPER:
      absl::AsciiStrToUpper(&result);
      break;
    default:
      break;
  }
  return result;
}

}  // namespace

void PreprocB2A::Init(const std::string& options) {
  // Tokenize is the default; a "mode" option overrides it, and with several "mode" options the
  // last one wins.
  SetMode(PREPROC_TOKENIZE);
  ComponentOptionPairs pairs;
  ParseComponentOptions(options, &pairs);
  for (const auto& [key, value] : pairs) {
    if (key != "mode") LOG(FATAL) << "Unknown option \"" << key << "\"";
    PreprocMode mode;
    if (!ParsePreprocMode(value, &mode)) LOG(FATAL) << "Unsupported mode: " << value;
    SetMode(mode);
  }
  LoadSpellings();
}

bool PreprocB2A::ValidateOptions(const std::string& options, std::string* error) const {
  ComponentOptionPairs pairs;
  if (!ParseComponentOptions(options, &pairs, error)) return false;
  for (const auto& [key, value] : pairs) {
    if (key != "mode") {
      *error = absl::StrCat("Unknown option \"", key, "\"");
      return false;
    }
    PreprocMode mode;
    if (!ParsePreprocMode(value, &mode)) {
      *error = absl::StrCat("Unsupported mode: ", value);
      return false;
    }
  }
  return true;
}

const PreprocB2A::SpellingMap& PreprocB2A::Spellings() {
  // A build that throws (an allocation failed) frees what it made; the next
  // call builds the table again.
  static const SpellingMap* const kSpellings = [] {
    auto map = std::make_unique<SpellingMap>();
    for (absl::string_view line : absl::StrSplit(kBritishToAmericanSpellings, '\n')) {
      if (line.empty() || line[0] == '#') continue;
      // SkipEmpty drops empty fields, so repeated tabs between the two words still give two
      // fields; a line with one or three words ends the process.
      std::vector<std::string> v = absl::StrSplit(line, '\t', absl::SkipEmpty());
      CHECK(v.size() == 2) << "Could not parse '" << line << "'";
      // Both sides are lower-cased so that Lookup, which lower-cases the token, matches in any
      // case; a British word listed twice ends the process.
      gtl::InsertOrDie(map.get(), absl::AsciiStrToLower(v[0]), absl::AsciiStrToLower(v[1]));
    }
    // The table is never freed, so the pointer each instance keeps in british_to_american_ stays
    // valid for the life of the process.
    return map.release();
  }();
  return *kSpellings;
}

void PreprocB2A::LoadSpellings() { british_to_american_ = &Spellings(); }

const std::string* PreprocB2A::Lookup(const std::string& output_text) const {
  // Null until LoadSpellings has run from Init.
  if (british_to_american_ == nullptr) return nullptr;
  const auto it = british_to_american_->find(absl::AsciiStrToLower(output_text));
  return it == british_to_american_->end() ? nullptr : &it->second;
}

void PreprocB2A::Tokenize(const ExtendedPreprocOptions& options,
                          std::vector<std::unique_ptr<PreprocSegment>>* segments) {
  if (options.language != kEnglish) return;
  for (auto& segment : *segments) {
    // Null wrappers are skipped here, whereas Annotate ends the process on one.
    if (segment == nullptr) continue;
    for (int32_t i = 0; i < segment->NumTokens(); ++i) {
      const std::string output_text = segment->GetOutputText(i);
      const std::string* american = Lookup(output_text);
      if (american != nullptr) segment->SetTokenText(i, AdjustCase(*american, output_text));
    }
  }
}

void PreprocB2A::Annotate(const ExtendedPreprocOptions& options,
                          std::vector<std::unique_ptr<PreprocSegment>>* segments) {
  if (options.language != kEnglish) return;
  for (auto& segment : *segments) {
    CHECK(segment != nullptr);
    for (int32_t i = 0; i < segment->NumTokens(); ++i) {
      const std::string output_text = segment->GetOutputText(i);
      const std::string* american = Lookup(output_text);
      if (american == nullptr) continue;
      // Two labels in this order: the stored lower-case form, then the recased one, e.g. "Centre"
      // gets "center" then "Center", and "colour" gets "color" twice.
      segment->AddTokenLabel(i, *american);
      segment->AddTokenLabel(i, AdjustCase(*american, output_text));
    }
  }
}

// Registers the type under the name "PreprocB2A", so specs such as "PreprocB2A/b2a" resolve to it.
REGISTER_PREPROC_COMPONENT(PreprocB2A);

}  // namespace nlp
