/*
 * Provides the okina-initial word lists both as raw text and as parsed sets. Each text is split at
 * blanks and newlines into a std::set. The Hawaiian, Samoan and empty sets are each built once, on
 * first call, into a function-local static that is never freed.
 */
#include "nlp/postproc/legacy/polynesian_postprocessing_okina_whitelist.h"

#include "absl/strings/ascii.h"
#include "absl/strings/str_split.h"

namespace nlp {
namespace legacy_postproc {
namespace {

#include "nlp/postproc/legacy/hawaiian_okina_whitelist_data.inc"

constexpr char kSamoanOkinaWords[] =
    "\nʻo ʻua ʻae ʻe ʻa ʻou ʻekalesia ʻau ʻuma ʻotautolú ʻeseʻese ʻaua\n";

}  // namespace

absl::string_view HawaiianOkinaWhitelistText() {
  // sizeof counts the terminating NUL, so one is subtracted to keep the NUL out of the view and
  // out of the last parsed piece.
  return absl::string_view(kHawaiianOkinaWords, sizeof(kHawaiianOkinaWords) - 1);
}

absl::string_view SamoanOkinaWhitelistText() {
  return absl::string_view(kSamoanOkinaWords, sizeof(kSamoanOkinaWords) - 1);
}

std::set<std::string> ParseOkinaWhitelist(absl::string_view text) {
  std::set<std::string> words;
  for (absl::string_view piece : absl::StrSplit(text, absl::ByAnyChar("\n "))) {
    // StrSplit yields empty pieces for the leading newline and for adjacent separators, and those
    // are skipped. The piece itself, not its stripped form, is what gets stored.
    if (absl::StripAsciiWhitespace(piece).empty()) continue;
    // A word listed twice is kept once, because the set ignores the second insertion.
    words.emplace(piece);
  }
  return words;
}

const std::set<std::string>& HawaiianOkinaWhitelist() {
  // The set is heap-allocated and never deleted, so the returned reference stays valid through
  // static destruction at exit.
  static const std::set<std::string>* const words =
      new std::set<std::string>(ParseOkinaWhitelist(HawaiianOkinaWhitelistText()));
  return *words;
}

const std::set<std::string>& SamoanOkinaWhitelist() {
  static const std::set<std::string>* const words =
      new std::set<std::string>(ParseOkinaWhitelist(SamoanOkinaWhitelistText()));
  return *words;
}

const std::set<std::string>& EmptyOkinaWhitelist() {
  static const std::set<std::string>* const words = new std::set<std::string>;
  return *words;
}

}  // namespace legacy_postproc
}  // namespace nlp
