#include "nlp/preproc/upp2/url_recognition.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "absl/container/flat_hash_set.h"
#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_split.h"
#include "util/gtl/presized_hash_table.h"

namespace nlp {
namespace universal_preprocessor {
namespace {

struct Scheme {
  absl::string_view prefix;
  // When set, the host skips all domain checks and only has to be non-empty.
  bool any_host;
};

constexpr Scheme kSchemes[] = {
    {"http://", false},       {"https://", false},   {"ftp://", false},
    {"android-app://", true}, {"ios-app://", true},
};

// Compared case-insensitively against the label with a dot put in front.
constexpr absl::string_view kExtraDomains[] = {".nsa", ".nato", ".xn--mgbpl2fh",
                                               ".xn--mgbai9azgqp6j"};

// Valid second letters of the two-letter country codes, by first letter.
constexpr const char* kCountryCodes[26] = {
    "cdefgilmnoqrstuwxz",     "abdefghijmnorstvwyz", "acdfghiklmnoruvwxyz", "ejkmoz",
    "ceghrstu",               "ijkmor",              "abdefghilmnpqrstuwy", "kmnrtu",
    "delmnoqrst",             "emop",                "eghimnprwyz",         "abcikrstuvy",
    "acdeghklmnopqrstuvwxyz", "acefgilopruz",        "m",                   "aefghklmnrstwy",
    "a",                      "eosuw",               "abcdeghijklmnortuvxyz",
    "cdfghjklmnoprtvwz",      "agkmsyz",             "aceginu",             "fs",
    "",                       "etu",                 "amw",
};

using DomainSet = absl::flat_hash_set<absl::string_view>;

const DomainSet& TopLevelDomains() {
  // Sized for all the lines before it is filled, so that filling it
  // allocates nothing (presized_hash_table.h).
  static const DomainSet* domains = [] {
    const std::vector<absl::string_view> lines = absl::StrSplit(PublicSuffixListText(), '\n');
    auto set = std::make_unique<DomainSet>(gtl::PresizedHashTable<DomainSet>(lines.size()));
    for (absl::string_view line : lines) set->insert(line);
    // Released and never freed, so the reference handed out stays valid for the rest of the
    // process.
    return set.release();
  }();
  return *domains;
}

bool IsAsciiWhitespace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsHostChar(char c) {
  // ASCII only: every byte of a multi-byte character fails, so non-ASCII host names are rejected.
  return absl::ascii_isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_';
}

// Reads tld[0] and tld[1] unchecked; the only caller reaches it after confirming the label has two
// bytes. Letter case is ignored: the first letter picks a row of kCountryCodes and the second must
// appear in it.
bool IsValidCountryCode(absl::string_view tld) {
  const char first = absl::ascii_toupper(static_cast<unsigned char>(tld[0]));
  const char second = absl::ascii_toupper(static_cast<unsigned char>(tld[1]));
  if (first < 'A' || first > 'Z' || second < 'A' || second > 'Z') return false;
  return absl::string_view(kCountryCodes[first - 'A'])
             .find(absl::ascii_tolower(static_cast<unsigned char>(second))) !=
         absl::string_view::npos;
}

// Any two ASCII letters pass here; whether they form a real country code is decided later in
// IsValidUrl. The label is lower-cased because the set holds lower-case entries.
bool IsKnownTopLevelDomain(absl::string_view host, size_t last_dot, absl::string_view tld) {
  if (tld.size() == 2 && absl::ascii_isalpha(static_cast<unsigned char>(tld[0])) &&
      absl::ascii_isalpha(static_cast<unsigned char>(tld[1]))) {
    return true;
  }
  if (IsDottedQuad(host, last_dot)) return true;
  if (TopLevelDomains().contains(absl::AsciiStrToLower(tld))) return true;
  const std::string dotted = absl::StrCat(".", tld);
  for (absl::string_view extra : kExtraDomains) {
    if (absl::EqualsIgnoreCase(dotted, extra)) return true;
  }
  return false;
}

}  // namespace

bool IsDottedQuad(absl::string_view host, size_t last_dot) {
  if (host.size() > 15 || last_dot + 1 >= host.size()) return false;
  for (size_t i = last_dot + 1; i < host.size(); ++i) {
    if (!absl::ascii_isdigit(static_cast<unsigned char>(host[i])) && host[i] != '-') return false;
  }
  int dots = 0;
  for (char c : host) {
    if (c == '.') {
      ++dots;
    } else if (!absl::ascii_isdigit(static_cast<unsigned char>(c))) {
      return false;
    }
  }
  return dots == 3;
}

bool IsValidUrl(absl::string_view text) {
  if (text.empty()) return false;
  // The '/' test comes before blanks are skipped, so " /x" is not a path; "." and ".." fall
  // through to the scheme check and fail.
  if (text[0] == '/') return true;
  if (absl::StartsWith(text, "../") || absl::StartsWith(text, "./")) return true;
  size_t start = 0;
  while (start < text.size() && IsAsciiWhitespace(text[start])) ++start;
  absl::string_view rest = text.substr(start);
  const Scheme* scheme = nullptr;
  for (const Scheme& candidate : kSchemes) {
    if (absl::StartsWithIgnoreCase(rest, candidate.prefix)) {
      scheme = &candidate;
      break;
    }
  }
  if (scheme == nullptr) return false;
  rest.remove_prefix(scheme->prefix.size());
  if (absl::StartsWith(rest, "//")) rest.remove_prefix(2);
  while (!rest.empty() && IsAsciiWhitespace(rest.back())) rest.remove_suffix(1);
  if (rest.size() < 4) return false;
  if (rest.find(' ') != absl::string_view::npos) return false;

  // An npos result becomes the full length, so a text without '/' is all host.
  const size_t path_start = std::min(rest.find('/'), rest.size());
  const size_t query = rest.substr(0, path_start).find('?');
  absl::string_view host = rest.substr(0, query == absl::string_view::npos ? path_start : query);

  // A bracketed literal returns here, so nothing after ']' is checked: "[2001:db8::1]:8080" has
  // four colons inside and passes, "[1:2]" has one and fails, "[::]" has two and passes.
  if (!host.empty() && host[0] == '[') {
    const size_t close = host.find(']');
    if (close == absl::string_view::npos) return false;
    const absl::string_view literal = host.substr(1, close - 1);
    const size_t colons = std::count(literal.begin(), literal.end(), ':');
    if (colons < 2 || colons > 8) return false;
    return literal.find_first_not_of("0123456789abcdefABCDEF:.") == absl::string_view::npos;
  }
  const size_t port = host.find(':');
  // The port is cut off before the host checks, so "example.com:8080" is judged as "example.com".
  if (port != absl::string_view::npos) host = host.substr(0, port);
  if (scheme->any_host) return !host.empty();

  // A leading dot fails here; a trailing dot leaves an empty last label, which the suffix set
  // admits.
  if (host.empty() || host[0] == '.') return false;
  const size_t last_dot = host.rfind('.');
  if (last_dot == absl::string_view::npos) return false;
  const absl::string_view tld = host.substr(last_dot + 1);
  if (!IsKnownTopLevelDomain(host, last_dot, tld)) return false;
  // This comes after the domain check, so "abc.." fails here although its empty last label is
  // known.
  if (absl::StrContains(host, "..")) return false;
  for (char c : host) {
    if (!IsHostChar(c)) return false;
  }
  if (tld.size() != 2) return true;
  if (IsDottedQuad(host, last_dot)) return true;
  return IsValidCountryCode(tld);
}

// "ab." still fails on retry, leaving only three bytes after the scheme, and "example.com," fails
// because "com," is not a known label.
bool IsGoodUrl(absl::string_view text) {
  if (IsValidUrl(text)) return true;
  static const std::string* const kHttp = new std::string("http://");
  return IsValidUrl(absl::StrCat(*kHttp, text));
}

}  // namespace universal_preprocessor
}  // namespace nlp
