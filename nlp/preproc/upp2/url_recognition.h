// Lexical URL recognition (nothing is looked up on a network).
//
// IsValidUrl(text): a path starting with "/", "../" or "./"; or a text
// (leading and trailing ASCII white space ignored) starting with one of the
// schemes "http://", "https://", "ftp://", "android-app://", "ios-app://"
// (ASCII case ignored), then a host of at least four bytes with no blank
// anywhere after the scheme. The host is an IPv6 literal in brackets (2 to
// 8 colons, hexadecimal digits, ':' and '.'), any non-empty host for the
// app schemes, or a dotted name whose top-level domain is two ASCII
// letters of a country code, a dotted IPv4 quad, a single-label entry of
// the Public Suffix List (the empty label included) or one of ".nsa",
// ".nato", ".xn--mgbpl2fh", ".xn--mgbai9azgqp6j"; the host holds only
// letters, digits, '-', '.', '_' and no "..". A port after ':' is allowed.
//
// IsGoodUrl(text): IsValidUrl(text) or IsValidUrl("http://" + text).
// IsDottedQuad(host, last_dot): at most 15 bytes, three dots, digits only.
//
// All are safe on any thread; the domain set is built on first use.
#ifndef NLP_PREPROC_UPP2_URL_RECOGNITION_H_
#define NLP_PREPROC_UPP2_URL_RECOGNITION_H_

#include <cstddef>

#include "absl/strings/string_view.h"

namespace nlp {
namespace universal_preprocessor {

bool IsGoodUrl(absl::string_view text);
bool IsValidUrl(absl::string_view text);
bool IsDottedQuad(absl::string_view host, size_t last_dot);

// The compiled-in Public Suffix List: lower-case rules, one per line,
// starting and ending with "\n".
absl::string_view PublicSuffixListText();

}  // namespace universal_preprocessor
}  // namespace nlp

#endif  // NLP_PREPROC_UPP2_URL_RECOGNITION_H_
