/*
 * Lower-cases token texts per language with ICU. The constructor fixes the never-lowercased ids.
 * Init parses the options and fills casemaps_ with one slot per language id, leaving a slot empty
 * for an excluded or unlisted language. Tokenize looks up the request's language in that vector
 * and rewrites every token through ToLower. CaseMapHolder closes each ICU map when casemaps_ is
 * cleared or destroyed.
 */
#include "nlp/preproc/internal/preproc_lowercaser.h"

#include "absl/strings/str_cat.h"
#include "base/logging.h"
#include "i18n/icu/errorcode.h"
#include "nlp/components/component_utilities.h"
#include "nlp/morva/nlp/languages.h"
#include "nlp/preproc/internal/preproc_utilities.h"

namespace nlp {

// A holder may wrap a null map when ICU failed to open it.
CaseMapHolder::~CaseMapHolder() {
  if (casemap_ != nullptr) ucasemap_close(casemap_);
}

PreprocLowercaser::PreprocLowercaser()
    : kNeverLowercasedLanguages({25, 124, 125, 126, 127, 58, 113, 154, 159, 116, 160, 176}) {}

void PreprocLowercaser::Init(const std::string& options) {
  SetMode(PREPROC_TOKENIZE);
  std::string activate;
  ComponentOptionPairs pairs;
  ParseComponentOptions(options, &pairs);
  for (const auto& [key, value] : pairs) {
    // Only activate_languages is accepted; if it appears twice, the last value wins.
    if (key != "activate_languages") LOG(FATAL) << "Unknown option \"" << key << "\"";
    activate = value;
  }
  std::set<int32_t> languages;
  PreprocUtilities::ParseLanguageList(activate, &languages);
  casemaps_.clear();
  // The slot index equals the language id, which Tokenize relies on. Excluded and unlisted
  // languages keep a null slot. An empty parsed list means no restriction.
  for (int32_t language = 0; language < morva_nlp::Languages::kNumEntries; ++language) {
    casemaps_.emplace_back();
    if (kNeverLowercasedLanguages.count(language) != 0) continue;
    if (!languages.empty() && languages.count(language) == 0) continue;
    casemaps_.back() = CreateCaseMap(language);
  }
}

// Applies the same key and language checks as Init, but reports through `error` instead of ending
// the process.
bool PreprocLowercaser::ValidateOptions(const std::string& options, std::string* error) const {
  ComponentOptionPairs pairs;
  if (!ParseComponentOptions(options, &pairs, error)) return false;
  std::string activate;
  for (const auto& [key, value] : pairs) {
    if (key != "activate_languages") {
      *error = absl::StrCat("Unknown option \"", key, "\"");
      return false;
    }
    activate = value;
  }
  std::set<int32_t> languages;
  return PreprocUtilities::ParseLanguageList(activate, &languages, error);
}

std::unique_ptr<CaseMapHolder> PreprocLowercaser::CreateCaseMap(int32_t language) {
  const std::string& locale =
      morva_nlp::Languages::LanguageCode(static_cast<morva_nlp::Language>(language));
  UCaseMap* casemap;
  {
    // Reports a failure at ERROR when it goes out of scope.
    kelpicu::ErrorCode status;
    // The block scope ends status here, so an ICU failure is logged before the holder is built. A
    // failed open leaves a null map inside the holder.
    casemap = ucasemap_open(locale.c_str(), 0, status);
    status.ThrowIfOutOfMemory();
    if (status.isFailure()) casemap = nullptr;
  }
  // If allocating the holder throws, the open map is closed before rethrowing, so it is not
  // leaked.
  try {
    return std::make_unique<CaseMapHolder>(casemap);
  } catch (...) {
    if (casemap != nullptr) ucasemap_close(casemap);
    throw;
  }
}

std::string PreprocLowercaser::ToLower(const UCaseMap* casemap, const std::string& text) {
  CHECK(casemap != nullptr);
  // The first pass assumes the lower-case text has the input's byte length. Example: U+023A is two
  // bytes but lower-cases to three, so ICU reports length 3 with a buffer overflow; the buffer
  // grows to 3 and the call is repeated. A shorter result is only truncated, with no second call.
  std::string output(text.size(), '\0');
  kelpicu::ErrorCode status;
  int32_t length = ucasemap_utf8ToLower(casemap, output.empty() ? nullptr : &output[0],
                                        static_cast<int32_t>(output.size()), text.data(),
                                        static_cast<int32_t>(text.size()), status);
  status.ThrowIfOutOfMemory();
  if (length >= 0 && static_cast<size_t>(length) != output.size()) {
    output.resize(length);
    if (status.get() == U_BUFFER_OVERFLOW_ERROR) {
      status.reset();
      length = ucasemap_utf8ToLower(casemap, &output[0], static_cast<int32_t>(output.size()),
                                    text.data(), static_cast<int32_t>(text.size()), status);
      status.ThrowIfOutOfMemory();
    }
  }
  return output;
}

void PreprocLowercaser::Tokenize(const ExtendedPreprocOptions& options,
                                 std::vector<std::unique_ptr<PreprocSegment>>* segments) {
  // Ids outside the vector (negative or past the table) and languages without an open map leave
  // the tokens unchanged.
  if (options.language < 0 || static_cast<size_t>(options.language) >= casemaps_.size()) return;
  const CaseMapHolder* holder = casemaps_[options.language].get();
  if (holder == nullptr || holder->casemap() == nullptr) return;
  for (auto& segment : *segments) {
    if (segment == nullptr) continue;
    for (int32_t i = 0; i < segment->NumTokens(); ++i) {
      // Reads the token's text, not its output text. SetTokenText writes the result to both.
      segment->SetTokenText(i, ToLower(holder->casemap(), segment->GetToken(i)->text()));
    }
  }
}

// Null holders and holders of failed maps are not counted.
int PreprocLowercaser::NumOpenCaseMaps() const {
  int open = 0;
  for (const auto& holder : casemaps_) open += holder != nullptr && holder->casemap() != nullptr;
  return open;
}

REGISTER_PREPROC_COMPONENT(PreprocLowercaser);

}  // namespace nlp
