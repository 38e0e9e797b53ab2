// Okina-initial whitelists: the words (in lower case, beginning with U+02BB)
// whose initial apostrophe a Polynesian post-processor writes as the okina.
// Hawaiian and Samoan lists are compiled in; every other language gets the
// empty list. Sets are built once on first use (thread-safe), compared byte
// by byte and never freed.
#ifndef NLP_POSTPROC_LEGACY_POLYNESIAN_POSTPROCESSING_OKINA_WHITELIST_H_
#define NLP_POSTPROC_LEGACY_POLYNESIAN_POSTPROCESSING_OKINA_WHITELIST_H_

#include <set>
#include <string>

#include "absl/strings/string_view.h"

namespace nlp {
namespace legacy_postproc {

// The compiled-in list texts: words separated by blanks and newlines.
absl::string_view HawaiianOkinaWhitelistText();
absl::string_view SamoanOkinaWhitelistText();

// Every piece of `text` cut at "\n" and " " that is neither empty nor only
// ASCII white space.
std::set<std::string> ParseOkinaWhitelist(absl::string_view text);

const std::set<std::string>& HawaiianOkinaWhitelist();
const std::set<std::string>& SamoanOkinaWhitelist();
const std::set<std::string>& EmptyOkinaWhitelist();

}  // namespace legacy_postproc
}  // namespace nlp

#endif  // NLP_POSTPROC_LEGACY_POLYNESIAN_POSTPROCESSING_OKINA_WHITELIST_H_
